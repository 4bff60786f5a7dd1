/*
 * Runs file actions one after another. A request joins a deque on the serial queue, its body runs
 * through a broker made for that one action, and the answer goes to the caller's executor before
 * the next action is started. Inside the body an access lease comes first, then the checks, then
 * the step for the kind of request. The deque and the running flag are touched on the queue alone
 * and so need no lock, while the record of trashed items is read and changed from the bodies'
 * threads and has a mutex. The default providers bind all this to the platform.
 */
#include "Quorrel/actions/ActionService.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>

#include "Quorrel/actions/ZipArchiveWriter.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/RealPath.h"
#include "platform/fs/RemoveTree.h"
#include "platform/fs/VolumeSpace.h"
#include "platform/time/Timestamp.h"
#include "platform/trash/FreedesktopTrash.h"

namespace quorrel {
namespace {

// The control of a body run outside the broker: never given up, no deadline to push away.
class UnbrokeredActionControl final : public ScanIOControl {
 public:
  void sendHeartbeat() const override {}
  bool active() const override { return true; }
};

// Turns a broker outcome without a result into the error the caller sees. `startNextAction` calls
// this before it looks for a value, so `value` can come in too; the `cancelled` it gets is then
// overwritten.
ActionError unansweredActionError(ScanIOOutcome outcome) {
  switch (outcome) {
    case ScanIOOutcome::timedOut: return ActionError::of(ActionErrorCode::timedOut);
    case ScanIOOutcome::workerBudgetExhausted: return ActionError::of(ActionErrorCode::fileSystemBusy);
    case ScanIOOutcome::cancelled:
    case ScanIOOutcome::value: break;
  }
  return ActionError::of(ActionErrorCode::cancelled);
}

}  // namespace

// An unreadable volume gives no figure instead of 0, so the capacity sample is missing and not
// mistaken for a full disk.
std::optional<std::int64_t> ActionService::Providers::defaultCapacity(const std::string& folder) {
  const auto space = readVolumeSpace(folder);
  return space ? std::optional(space->availableBytes) : std::nullopt;
}

std::expected<std::optional<std::string>, FileError> ActionService::Providers::defaultTrash(
    const std::string& path, const std::string& originalPath) {
  const auto trash = FreedesktopTrash::forCurrentUser();
  if (!trash) {
    return std::unexpected(FileError::fromErrno(ENOENT, "find the Trash for", path));
  }
  auto trashed = trash->moveToTrash(path, originalPath);
  if (!trashed) {
    return std::unexpected(trashed.error());
  }
  return std::optional<std::string>(std::move(*trashed));
}

std::expected<void, FileError> ActionService::Providers::defaultRemove(int folderFd, const std::string& name,
                                                                       const std::string& shownPath,
                                                                       const Proceed& proceed) {
  return removeTreeAt(folderFd, name, shownPath, proceed);
}

// Unlike `defaultCapacity`, an unreadable volume counts as unlimited here: `available < needed` in
// `compress` can then never hold, so missing information does not block an archive.
std::int64_t ActionService::Providers::defaultFreeSpace(const std::string& folder) {
  const auto space = readVolumeSpace(folder);
  return space ? space->availableBytes : std::numeric_limits<std::int64_t>::max();
}

std::int64_t ActionService::Providers::defaultSourceSize(const std::string& path, const Proceed& proceed) {
  const auto item = statPath(path);
  if (!item) {
    return 0;
  }
  if (!item->isDirectory()) {
    return static_cast<std::int64_t>(item->size);
  }
  // Links are not followed; unreadable items are passed over.
  std::error_code error;
  // With the `error_code` form a folder that cannot be opened sets `error` instead of throwing;
  // the loop is then never entered and the total stays 0.
  std::filesystem::recursive_directory_iterator entries(
      path, std::filesystem::directory_options::skip_permission_denied, error);
  // Adds up files at every depth. A folder holding a 100-byte file and a subfolder with a 250-byte
  // file gives 350. An iteration error or a false `proceed()` ends the walk with the total so far,
  // and asking `proceed()` for each entry keeps a long walk from reaching the deadline.
  std::int64_t total = 0;
  for (; !error && entries != std::filesystem::recursive_directory_iterator() && proceed();
       entries.increment(error)) {
    // A folder's own size is its listing, not data the archive stores.
    if (const auto record = statPath(entries->path().string()); record && !record->isDirectory()) {
      total += static_cast<std::int64_t>(record->size);
    }
  }
  return total;
}

std::expected<void, ActionError> ActionService::Providers::defaultArchive(const std::string& source,
                                                                          const std::string& archive,
                                                                          const Proceed& proceed) {
  return writeZipArchive(source, archive, proceed);
}

bool ActionService::Providers::defaultSafeMode() { return isReadOnlyModeEnabled(); }

Timestamp ActionService::Providers::defaultNow() {
  return currentTimestamp();
}

ActionService::ActionService(Providers providers, std::optional<std::string> volumeRootPath,
                             std::shared_ptr<OperationAccessContext> accessContext, Clock& clock)
    : providers_(std::move(providers)),
      volumeRootPath_(std::move(volumeRootPath)),
      accessContext_(std::move(accessContext)),
      clock_(clock),
      queue_("ca.norrick.Quorrel.file-actions") {}

std::shared_ptr<ActionService> ActionService::make(Providers providers, std::optional<std::string> volumeRootPath,
                                                   std::shared_ptr<OperationAccessContext> accessContext,
                                                   Clock& clock) {
  // The constructor is private, so `make_shared` cannot reach it. Shared ownership is required:
  // `enqueue` calls `shared_from_this()`, which throws on an object no `shared_ptr` owns.
  return std::shared_ptr<ActionService>(
      new ActionService(std::move(providers), std::move(volumeRootPath), std::move(accessContext), clock));
}

void ActionService::perform(ActionRequest request, Executor& replyQueue, Completion completion) {
  // Read before the request is moved into the closure below. A reveal changes no files, so it is
  // the one kind that reports no activity.
  const bool reportsActivity = request.kind != ActionRequestKind::reveal;
  enqueue({[self = shared_from_this(), request = std::move(request)](const ScanIOControl& control) {
             return self->performIsolated(request, control);
           },
           reportsActivity, &replyQueue, std::move(completion)});
}

void ActionService::restore(TrashHandle handle, Executor& replyQueue, Completion completion) {
  enqueue({[self = shared_from_this(), handle = std::move(handle)](const ScanIOControl& control) {
             return self->restoreIsolated(handle, control);
           },
           true, &replyQueue, std::move(completion)});
}

// Callers may be on any thread; posting first is what confines the deque to the queue. The lambda
// is `mutable` because a `QueuedAction` holds move-only functions and has to be moved out of the
// capture.
void ActionService::enqueue(QueuedAction action) {
  queue_.post([self = shared_from_this(), action = std::move(action)]() mutable {
    self->waitingActions_.push_back(std::move(action));
    self->startNextAction();
  });
}

// Called after each enqueue and after each answer. With A running, the calls for B and C return at
// once; A's answer then starts B, and B's answer starts C.
void ActionService::startNextAction() {
  if (isActionRunning_ || waitingActions_.empty()) {
    return;
  }
  isActionRunning_ = true;
  QueuedAction action = std::move(waitingActions_.front());
  waitingActions_.pop_front();
  const auto self = shared_from_this();
  std::move_only_function<void()> bodyReturned;
  if (action.reportsActivity) {
    // Reported before the body is handed to the broker, so the receiver knows of the change before
    // it can begin.
    reportActivity(true);
    // Told when the body really ends, even after it was given up: its changes may go on till then.
    bodyReturned = [self] { self->queue_.post([self] { self->reportActivity(false); }); };
  }
  // A broker per action, held by its answer: an abandoned body keeps the old one busy.
  const auto broker = std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(callDeadlineSeconds), clock_);
  // The answer is delivered on `queue_`, which lets its closure touch the flag and the deque. For
  // a body that was given up it comes before that body returns, so the next action may report its
  // start first: the activity receiver can see true, true, false, false.
  broker->performThen(
      {}, std::nullopt, std::move(bodyReturned), std::move(action.body), queue_,
      [self, broker, replyQueue = action.replyQueue,
       completion = std::move(action.completion)](ScanIOResult<Result> answer) mutable {
        // Begins as the error for an unanswered action and is replaced once the body has returned.
        // An error from the body itself, such as a missing target, is a value to the broker and
        // passes through unchanged.
        Result result = std::unexpected(unansweredActionError(answer.outcome()));
        if (answer.hasValue()) {
          result = std::move(answer).value();
        }
        replyQueue->post([completion = std::move(completion), result = std::move(result)]() mutable {
          completion(std::move(result));
        });
        // Must be cleared before the call below, which would otherwise return at once and leave
        // the waiting actions stuck.
        self->isActionRunning_ = false;
        self->startNextAction();
      });
}

void ActionService::reportActivity(bool inProgress) const {
  if (providers_.updateActivity) {
    providers_.updateActivity(inProgress);
  }
}

// An empty result means go ahead. Read-Only Mode is asked first, so it is the reason given even
// when the action was also given up. Bodies ask again right before a change, because either answer
// may have turned during a long step.
std::optional<ActionError> ActionService::refusalToChange(const ScanIOControl& control) const {
  if (providers_.safeMode()) {
    return ActionError::of(ActionErrorCode::safeModeEnabled);
  }
  if (!control.active()) {
    return ActionError::of(ActionErrorCode::timedOut);
  }
  control.sendHeartbeat();
  return std::nullopt;
}

// The returned function refers to `control` without owning it, so it must not be kept beyond the
// action's body.
ActionService::Providers::Proceed ActionService::proceedFor(const ScanIOControl& control) {
  return [&control] {
    control.sendHeartbeat();
    return control.active();
  };
}

// Hands out a copy made under the lock, so the caller can walk it while bodies add or erase
// entries.
std::map<std::string, ActionTargetPrecondition> ActionService::trashPreconditions() const {
  const std::lock_guard lock(trashPreconditionsMutex_);
  return trashPreconditions_;
}

std::optional<ActionTargetPrecondition> ActionService::recordedTrashPrecondition(const std::string& trashPath) const {
  const std::lock_guard lock(trashPreconditionsMutex_);
  const auto entry = trashPreconditions_.find(trashPath);
  return entry == trashPreconditions_.end() ? std::nullopt : std::optional(entry->second);
}

ActionService::Result ActionService::performIsolated(const ActionRequest& request) {
  // The temporary control lives until the full expression ends, which covers the whole run of the
  // body.
  return performIsolated(request, UnbrokeredActionControl());
}

ActionService::Result ActionService::restoreIsolated(const TrashHandle& handle) {
  return restoreIsolated(handle, UnbrokeredActionControl());
}

// Wraps the checks and the action in one lease. `performChecked` has many early returns; keeping
// it separate leaves a single place where the lease is released.
ActionService::Result ActionService::performIsolated(const ActionRequest& request, const ScanIOControl& control) {
  const std::unique_ptr<SecurityScopeAccessLease> lease = accessContext_->acquireLease();
  if (!lease) {
    return std::unexpected(ActionError::of(ActionErrorCode::operationAccessUnavailable));
  }
  Result result = performChecked(request, control);
  lease->release();
  return result;
}

ActionService::Result ActionService::performChecked(const ActionRequest& request, const ScanIOControl& control) {
  const bool isReveal = request.kind == ActionRequestKind::reveal;
  if (!isReveal && providers_.safeMode()) {
    return std::unexpected(ActionError::of(ActionErrorCode::safeModeEnabled));
  }
  // Existence as the file manager sees it: a final link is followed, so a dangling one is missing.
  if (!statPath(request.target, FollowLinks::yes)) {
    return std::unexpected(ActionError::targetMissing(request.target));
  }
  // Comes after the existence check because a missing path cannot be resolved and would be
  // reported as outside the root instead of as missing.
  if (auto contained = validateTargetWithinRoot(request.target, isReveal); !contained) {
    return std::unexpected(contained.error());
  }
  if (isReveal) {
    if (!providers_.reveal) {
      return std::unexpected(ActionError::underlying(FileError::fromErrno(ENOTSUP, "reveal", request.target)));
    }
    providers_.reveal(request.target);
    // The provider returns nothing, so this outcome says that the request was handed over, not
    // that a window appeared.
    return ActionOutcome{ActionOutcome::Revealed{request.target}};
  }
  // Leaves before the capacity sample, which only the Trash and delete actions use.
  if (request.kind == ActionRequestKind::compress) {
    return compress(request.target, control);
  }
  // Without a scan root the parent folder stands in: for `/home/u/a.txt` the capacity is read at
  // `/home/u`.
  const std::string rootPath =
      volumeRootPath_ ? *volumeRootPath_ : std::string(deletingLastPathComponent(standardizePath(absolutePath(request.target))));
  // Has to be read before the change, as the baseline for the later comparison. A missing sample
  // does not stop the action; it only makes the freed space unknown.
  const std::optional<CapacitySample> sample = captureCapacitySample(rootPath);
  if (request.kind == ActionRequestKind::moveToTrash) {
    return moveToTrash(request, sample, rootPath, control);
  }
  return deletePermanently(request, sample, rootPath, control);
}

std::expected<void, ActionError> ActionService::validateTargetWithinRoot(const std::string& target,
                                                                         bool allowingRoot) const {
  if (!volumeRootPath_) {
    return {};
  }
  const std::string& root = *volumeRootPath_;
  // Every link followed: a link inside the root that points out of it is outside.
  const auto resolvedTarget = resolveRealPath(target);
  if (!resolvedTarget) {
    return std::unexpected(ActionError::pathOutsideRoot(target, root));
  }
  // The root is resolved as well, so both sides compare in the same form. If `/scan` links to
  // `/data/scan`, the target `/scan/a` becomes `/data/scan/a` and would not match the unresolved
  // root. A root that cannot be resolved is used as given.
  const std::string resolvedRoot = resolveRealPath(root).value_or(root);
  if (*resolvedTarget == resolvedRoot) {
    if (allowingRoot) {
      return {};
    }
    return std::unexpected(ActionError::targetIsScanRoot(target, root));
  }
  // The closing slash keeps `/data/scan2/x` from passing as part of `/data/scan`. The root `/`
  // already ends in one; a second would give `//`, which no resolved path starts with.
  const std::string prefix = resolvedRoot.ends_with('/') ? resolvedRoot : resolvedRoot + "/";
  if (!resolvedTarget->starts_with(prefix)) {
    return std::unexpected(ActionError::pathOutsideRoot(target, root));
  }
  return {};
}

std::optional<ActionService::CapacitySample> ActionService::captureCapacitySample(const std::string& rootPath) const {
  const std::optional<std::int64_t> bytes = providers_.capacity(rootPath);
  if (!bytes) {
    return std::nullopt;
  }
  return CapacitySample{*bytes, providers_.now()};
}

// Tells two gaps apart: no sample before the change, or no usable figure after it. Available
// capacity belongs to the whole volume, so other programs' writes count too: 1500 bytes before and
// 1000 after ends as `capacityNotObserved`.
ReclaimEstimate ActionService::reclaimEstimateAfterMutation(const std::optional<CapacitySample>& before,
                                                            const std::string& rootPath) const {
  if (!before) {
    return ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacitySampleUnavailable);
  }
  const std::optional<std::int64_t> after = providers_.capacity(rootPath);
  if (after) {
    const ReclaimEvidence beforeEvidence{ReclaimEvidence::Source::filesystemAvailableCapacity, before->observedAt};
    const ReclaimEvidence afterEvidence{ReclaimEvidence::Source::filesystemAvailableCapacity, providers_.now()};
    // make() refuses a negative figure, which leaves the change unobserved.
    if (auto change = ObservedCapacityChange::make(before->bytes, *after, beforeEvidence, afterEvidence)) {
      return ReclaimEstimate{*change};
    }
  }
  return ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacityNotObserved);
}

}  // namespace quorrel
