#include "Quorrel/actions/ActionService.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>

#include "Quorrel/actions/ui/FileManagerReveal.h"
#include "Quorrel/actions/ZipArchiveWriter.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/RealPath.h"
#include "platform/fs/RemoveTree.h"
#include "platform/fs/VolumeProperties.h"
#include "platform/time/Timestamp.h"
#include "platform/trash/FreedesktopTrash.h"

namespace quorrel {
namespace service_detail {
namespace {

// Runs `body` with the update-activity observer told before and after.
ActionService::Result withActivity(const std::function<void(bool)>& observer,
                                   const std::function<ActionService::Result()>& body) {
  if (observer) {
    observer(true);
  }
  ActionService::Result result = body();
  if (observer) {
    observer(false);
  }
  return result;
}

}  // namespace
}  // namespace service_detail

std::optional<std::int64_t> ActionService::Providers::defaultCapacity(const std::string& folder) {
  const auto bytes = availableCapacityBytes(folder);
  return bytes ? std::optional<std::int64_t>(*bytes) : std::nullopt;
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
                                                                       const std::string& shownPath) {
  return removeTreeAt(folderFd, name, shownPath);
}

std::int64_t ActionService::Providers::defaultFreeSpace(const std::string& folder) {
  return availableCapacityBytes(folder).value_or(std::numeric_limits<std::int64_t>::max());
}

std::int64_t ActionService::Providers::defaultSourceSize(const std::string& path) {
  const auto item = statPath(path);
  if (!item) {
    return 0;
  }
  if (!item->isDirectory()) {
    return static_cast<std::int64_t>(item->size);
  }
  // Links are not followed; unreadable items are passed over.
  std::error_code error;
  std::filesystem::recursive_directory_iterator entries(
      path, std::filesystem::directory_options::skip_permission_denied, error);
  std::int64_t total = 0;
  for (; !error && entries != std::filesystem::recursive_directory_iterator(); entries.increment(error)) {
    // A folder's own size is its listing, not data the archive stores.
    if (const auto record = statPath(entries->path().string()); record && !record->isDirectory()) {
      total += static_cast<std::int64_t>(record->size);
    }
  }
  return total;
}

std::expected<void, ActionError> ActionService::Providers::defaultArchive(const std::string& source,
                                                                          const std::string& archive) {
  return writeZipArchive(source, archive);
}

void ActionService::Providers::defaultReveal(const std::string& path) { revealInFileManager(path); }

bool ActionService::Providers::defaultSafeMode() { return isReadOnlyModeEnabled(); }

Timestamp ActionService::Providers::defaultNow() {
  return currentTimestamp();
}

ActionService::ActionService(Providers providers, std::optional<std::string> volumeRootPath,
                             std::shared_ptr<OperationAccessContext> accessContext)
    : providers_(std::move(providers)),
      volumeRootPath_(std::move(volumeRootPath)),
      accessContext_(std::move(accessContext)),
      queue_("ca.norrick.Quorrel.file-actions") {}

std::shared_ptr<ActionService> ActionService::make(Providers providers, std::optional<std::string> volumeRootPath,
                                                   std::shared_ptr<OperationAccessContext> accessContext) {
  return std::shared_ptr<ActionService>(
      new ActionService(std::move(providers), std::move(volumeRootPath), std::move(accessContext)));
}

void ActionService::perform(ActionRequest request, Executor& replyQueue, Completion completion) {
  queue_.post([self = shared_from_this(), request = std::move(request), &replyQueue,
               completion = std::move(completion)]() mutable {
    const bool reportsActivity = request.kind != ActionRequestKind::reveal;
    Result result = service_detail::withActivity(reportsActivity ? self->providers_.updateActivity : nullptr,
                                                 [&] { return self->performIsolated(request); });
    replyQueue.post([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  });
}

void ActionService::restore(TrashHandle handle, Executor& replyQueue, Completion completion) {
  queue_.post([self = shared_from_this(), handle = std::move(handle), &replyQueue,
               completion = std::move(completion)]() mutable {
    Result result = service_detail::withActivity(self->providers_.updateActivity,
                                                 [&] { return self->restoreIsolated(handle); });
    replyQueue.post([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  });
}

ActionService::Result ActionService::performIsolated(const ActionRequest& request) {
  const std::unique_ptr<SecurityScopeAccessLease> lease = accessContext_->acquireLease();
  if (!lease) {
    return std::unexpected(ActionError::of(ActionErrorCode::operationAccessUnavailable));
  }
  Result result = performChecked(request);
  lease->release();
  return result;
}

ActionService::Result ActionService::performChecked(const ActionRequest& request) {
  const bool isReveal = request.kind == ActionRequestKind::reveal;
  if (!isReveal && providers_.safeMode()) {
    return std::unexpected(ActionError::of(ActionErrorCode::safeModeEnabled));
  }
  // Existence as the file manager sees it: a final link is followed, so a dangling one is missing.
  if (!statPath(request.target, FollowLinks::yes)) {
    return std::unexpected(ActionError::targetMissing(request.target));
  }
  if (auto contained = validateTargetWithinRoot(request.target, isReveal); !contained) {
    return std::unexpected(contained.error());
  }
  if (isReveal) {
    providers_.reveal(request.target);
    return ActionOutcome{ActionOutcome::Revealed{request.target}};
  }
  if (request.kind == ActionRequestKind::compress) {
    return compress(request.target);
  }
  const std::string rootPath =
      volumeRootPath_ ? *volumeRootPath_ : std::string(deletingLastPathComponent(standardizePath(absolutePath(request.target))));
  const std::optional<CapacitySample> sample = captureCapacitySample(rootPath);
  if (request.kind == ActionRequestKind::moveToTrash) {
    return moveToTrash(request, sample, rootPath);
  }
  return deletePermanently(request, sample, rootPath);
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
  const std::string resolvedRoot = resolveRealPath(root).value_or(root);
  if (*resolvedTarget == resolvedRoot) {
    if (allowingRoot) {
      return {};
    }
    return std::unexpected(ActionError::targetIsScanRoot(target, root));
  }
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
