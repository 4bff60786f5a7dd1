/*
 * Saves the tree a viewer shows as a starting scan filed under its location's key, reads back the
 * date of the newest one and loads it for comparison. Saves, header reads and loads first wait for
 * the location's root identity, which supplies that key and is kept once read. Slow file work then
 * runs through a broker or the loader, and its reply lands on the main queue. Request IDs, task
 * tokens and a loader generation tell a current reply from an outdated one, while a liveness check
 * protects replies that arrive after the object is gone. Failures share one published slot, from
 * which a retry picks the step to repeat.
 */
#include "Quorrel/viewer/model/ViewerGrowthBaseline.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"

namespace quorrel {
namespace {

using BaselineHeaderRead = std::expected<std::optional<Timestamp>, DiagnosticsError>;
using BaselineWriteOutcome = ViewerGrowthBaseline::BaselineWriteOutcome;

// The creation date in the header of the newest starting scan of `volumeKey`, reading no more
// than the header's first 16 bytes; none when the location has no starting scan.
BaselineHeaderRead readNewestBaselineHeader(const BaselineStore& store, const std::string& volumeKey) {
  // The store's list is taken to run from oldest to newest, so the last entry is the one opened
  // below. An empty list is a normal answer, not an error.
  auto files = store.baselineFileURLs(volumeKey);
  if (!files) {
    return std::unexpected(DiagnosticsError::of(files.error()));
  }
  if (files->empty()) {
    return std::nullopt;
  }
  const int descriptor = ::open(files->back().c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::unexpected(DiagnosticsError{DiagnosticsErrorFamily::posix, errno});
  }
  // Sixteen bytes are enough for the date, so a large scan is not loaded just to show when it was
  // made. A shorter file passes on only the bytes it really gave.
  char header[16];
  ssize_t count = 0;
  do {
    count = ::read(descriptor, header, sizeof header);
  } while (count < 0 && errno == EINTR);
  // Kept before close(), which may overwrite errno. A failed read is then reported with its own
  // code, and a close failure is reported only when the read itself worked.
  const int readError = errno;
  if (::close(descriptor) != 0 && count >= 0) {
    return std::unexpected(DiagnosticsError{DiagnosticsErrorFamily::posix, errno});
  }
  if (count < 0) {
    return std::unexpected(DiagnosticsError{DiagnosticsErrorFamily::posix, readError});
  }
  auto createdAt = BaselineCodec::peekCreatedAt(std::string_view(header, static_cast<std::size_t>(count)));
  if (!createdAt) {
    return std::unexpected(DiagnosticsError::of(createdAt.error().code()));
  }
  return *createdAt;
}

// Leaves the slot empty as well as cancelled, because code such as refreshBaselineRootIdentity()
// takes a filled slot to mean that work is still running.
void cancelBaselineTask(std::optional<ViewerTask>& task) {
  if (task) {
    task->cancel();
    task.reset();
  }
}

// Stale temporaries first, then what the policy keeps no more; the first failure, if any.
std::optional<DiagnosticsError> cleanUpStartingScans(const BaselineStore& store,
                                                     const BaselineStore::RetentionPolicy& policy, Timestamp now) {
  // A failure here returns at once, so pruning does not run in that pass.
  if (auto removed = store.removeStaleTemporaryFiles(now - BaselineStore::kStaleTemporaryAge);
      !removed) {
    return DiagnosticsError::of(removed.error());
  }
  if (auto pruned = store.prune(policy, now); !pruned) {
    return DiagnosticsError::of(pruned.error().code());
  }
  return std::nullopt;
}

// Encodes `root` with its item metadata as the location's newest starting scan and files it within
// the storage budget, then applies the retention policy. Nothing when stopped before the write.
std::optional<BaselineWriteOutcome> writeStartingScan(
    const IndexNode& root, const FilesystemMetadataSnapshot& metadata, const BaselineStore& store,
    const std::string& key, const BaselineStore::RetentionPolicy& policy, Timestamp createdAt,
    const std::string& appVersion, const std::function<void(DiagnosticsEvent, const DiagnosticsError&)>& record,
    const std::stop_token& stop) {
  auto bytes = BaselineCodec::encode(root, key, createdAt, appVersion, metadata);
  // The last point at which a stop is honoured. Once the write begins, the outcome is reported in
  // full, so a file on disk is not mistaken for a cancelled save.
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  BaselineWriteOutcome outcome;
  if (!bytes) {
    record(DiagnosticsEvent::growthBaselineSaveFailed, DiagnosticsError::of(bytes.error().code()));
    return outcome;
  }
  // A scan larger than the whole budget could not be kept even alone. With a budget of 1000 bytes,
  // a scan of 1001 is refused here, while one of 1000 goes on to be written.
  if (static_cast<std::int64_t>(bytes->size()) > policy.maximumTotalBytes) {
    outcome.exceedsStorageLimit = true;  // nothing written
    return outcome;
  }
  auto url = store.write(*bytes, key, createdAt);
  if (!url) {
    record(DiagnosticsEvent::growthBaselineSaveFailed, DiagnosticsError::of(url.error()));
    return outcome;
  }
  outcome.wroteFile = true;
  // A cleanup failure does not undo the save: it is recorded and returned as a separate flag, so
  // the caller can announce the saved scan and still show the cleanup problem.
  std::optional<DiagnosticsError> cleanup = cleanUpStartingScans(store, policy, createdAt);
  if (cleanup) {
    record(DiagnosticsEvent::growthRetentionCleanupFailed, *cleanup);
  }
  outcome.retentionSucceeded = !cleanup;
  // Asked only after the prune, since the policy may remove the very file just written. That
  // leaves wroteFile true and fileExists false, a pair completeBaselineWrite() treats specially.
  outcome.fileExists = ::access(url->c_str(), F_OK) == 0;
  outcome.exceedsStorageLimit = !outcome.fileExists;  // the prune kept the budget by removing it
  return outcome;
}

}  // namespace

// The reply helper takes its queue from context_, not from the parameter that was moved from.
// Members are initialised in the order of their declaration, so context_ must stay declared ahead
// of replies_.
ViewerGrowthBaseline::ViewerGrowthBaseline(ObjectWillChange& willChange, Context context)
    : baselineDate(willChange, std::nullopt),
      growthBaselineAvailability(willChange, {}),
      growthBaselineRootIdentityValue(willChange, std::nullopt),
      baselineFailure(willChange, std::nullopt),
      baselineFailureDismissed(willChange, false),
      baselineWriteInProgress(willChange, false),
      context_(std::move(context)),
      replies_(context_.mainQueue, *this) {}

// Cancelling only asks running work to end early. Replies that still arrive afterwards find the
// liveness check false and leave the destroyed object alone.
ViewerGrowthBaseline::~ViewerGrowthBaseline() {
  for (std::optional<ViewerTask>* task : {&baselineRootIdentityTask_, &baselineInfoTask_, &baselineWriteTask_}) {
    if (*task) {
      (*task)->cancel();
    }
  }
  growthBaselineLoadStop_.request_stop();
}

// Clearing each request ID along with its task matters: a reply already queued on the main queue
// cannot be called back, but it no longer matches the ID and changes nothing.
void ViewerGrowthBaseline::stop() {
  cancelBaselineTask(baselineWriteTask_);
  baselineWriteRequestID_.reset();
  cancelBaselineTask(baselineInfoTask_);
  baselineInfoRequestID_.reset();
  ++baselineRootIdentityGeneration_;  // a read still running is void
  cancelBaselineTask(baselineRootIdentityTask_);
  baselineRootIdentity_.reset();
  // The waiters are dropped without being called, so a key resolved later cannot start the work
  // they were holding.
  baselineVolumeKeyWaiters_.clear();
  cancelBaselineTask(baselineCleanupTask_);
  growthBaselineLoadsInFlight_ = 0;
  resetGrowthBaselineLoader();
}

// An empty member of `shown` leaves the current value as it is; only those present replace
// something.
void ViewerGrowthBaseline::showForTesting(ShownForTesting shown) {
  if (shown.baselineDate) {
    baselineDate.set(*shown.baselineDate);
  }
  if (shown.availability) {
    growthBaselineAvailability.set(*shown.availability);
  }
  if (shown.rootIdentityValue) {
    growthBaselineRootIdentityValue.set(*shown.rootIdentityValue);
  }
  if (shown.settledAvailability) {
    growthBaselineSettledAvailability_ = *shown.settledAvailability;
  }
  if (shown.settledRootIdentityValue) {
    growthBaselineSettledRootIdentityValue_ = *shown.settledRootIdentityValue;
  }
}

// A store given in the context wins over the standard one. The result may still be empty, so
// callers check it before use.
std::optional<BaselineStore> ViewerGrowthBaseline::startingScanStore() const {
  return context_.baselineStore ? context_.baselineStore : BaselineStore::standard();
}

// Empty until a root identity has been read; use resolveBaselineVolumeKey() where the key has to
// be waited for.
std::optional<std::string> ViewerGrowthBaseline::baselineVolumeKey() const {
  return baselineRootIdentity_ ? std::optional(baselineRootIdentity_->locationKey()) : std::nullopt;
}

bool ViewerGrowthBaseline::canSaveStartingScan() const {
  // A saved scan's tree is another computer's: filed here it would pass for this location's.
  const ViewerShownTree tree = context_.shownTree();
  return tree.scanComplete && tree.root && !context_.isImportedSavedScan();
}

void ViewerGrowthBaseline::makeAutomaticBaselineIfNeeded() {
  // These checks come before the version is recorded, so a scan held back by read-only mode or by
  // the setting does not use up its one attempt and can still be saved at a later call.
  if (!SettingsStore::automaticBaselineOnScanComplete(*context_.settings) || !canSaveStartingScan() ||
      context_.isReadOnlyModeOn()) {
    return;
  }
  const std::uint64_t version = context_.shownTree().version;
  if (lastAutomaticallyBaselinedSnapshotVersion_ == version) {
    return;
  }
  // Recorded before the save runs: one attempt per version, whether it succeeds or not.
  lastAutomaticallyBaselinedSnapshotVersion_ = version;
  saveStartingScan();
}

std::function<void(DiagnosticsEvent, const DiagnosticsError&)> ViewerGrowthBaseline::mainQueueDiagnosticRecorder()
    const {
  // Made on the main queue but called from background work, so it hands the event back through a
  // reply instead of touching the context directly. Event and error are captured by value because
  // the reply runs after this call has returned.
  return [reply = replies_.reply()](DiagnosticsEvent event, const DiagnosticsError& error) {
    reply([event, error](ViewerGrowthBaseline& baseline) { baseline.context_.recordDiagnostic(event, error); });
  };
}

// Runs in steps that may each wait: resolve the location key, fetch the live tree, then encode and
// write. A newer save or stop() can come between them, so each step compares the request ID again
// before it goes on.
void ViewerGrowthBaseline::saveStartingScan() {
  if (!canSaveStartingScan() || context_.isReadOnlyModeOn()) {
    return;
  }
  // The tree of this request, filed as it is when its actor cannot hand over the live one.
  const IndexNode root = *context_.shownTree().root;
  const BaselineStore::RetentionPolicy policy = baselineRetentionPolicy();
  // Taken once at the request. The same moment goes into the encoded header, the store's write,
  // the retention pass and the date shown, so these agree however long the save takes.
  const Timestamp createdAt = context_.currentDate();
  const Uuid request = Uuid::random();
  // Set before the older task is cancelled, so a late result of that save no longer matches and
  // cannot end the progress state of this one.
  baselineWriteRequestID_ = request;
  baselineWriteInProgress.set(true);
  // Only the failures a new save can settle are cleared; a header, comparison or cleanup failure
  // stays on show.
  clearBaselineFailure(BaselineFailure::save);
  clearBaselineFailure(BaselineFailure::storageLimit);
  cancelBaselineTask(baselineWriteTask_);  // a running save is superseded
  ViewerTask preparation;
  baselineWriteTask_ = preparation;
  // The callback runs at once when the identity is already known, otherwise after the read. The
  // task must therefore be in its slot before this call.
  resolveBaselineVolumeKey([request, preparation, root, policy, createdAt](ViewerGrowthBaseline& baseline,
                                                                           std::optional<std::string> key) {
    std::optional<BaselineStore> store = baseline.startingScanStore();
    if (!key || !store || baseline.baselineWriteRequestID_ != request || preparation.isCancelled()) {
      // Does nothing for a superseded request, because the ID differs. Only the current one ends
      // its progress state and reports the failure.
      baseline.abandonBaselineWrite(request);
      return;
    }
    ViewerTask write;
    baseline.baselineWriteTask_ = write;
    // The actor's live tree with its item metadata, as the actor holds it now; an actor that
    // cannot tell leaves the published tree without metadata.
    const auto startWrite = [request, write, policy, createdAt, store = *store, key = *key](
                                ViewerGrowthBaseline& owner, IndexNode tree, FilesystemMetadataSnapshot metadata) {
      // Checked again because fetching the live tree may have taken a while. A newer request owns
      // the published state by now, so this one leaves silently.
      if (owner.baselineWriteRequestID_ != request || write.isCancelled()) {
        return;
      }
      owner.startBaselineWrite(request, write, std::move(tree), std::move(metadata), store, key, policy, createdAt);
    };
    if (!baseline.context_.volumeActor) {
      startWrite(baseline, root, FilesystemMetadataSnapshot::empty());
      return;
    }
    baseline.context_.volumeActor->indexRootWithMetadata(
        baseline.context_.mainQueue,
        [&baseline, alive = baseline.replies_.liveness(), root,
         startWrite](std::optional<VolumeActor::IndexRootWithMetadata> live) mutable {
          // Must come before any use of `baseline`, which is a plain reference and dangles once
          // the object is destroyed.
          if (!alive()) {
            return;
          }
          if (live) {
            startWrite(baseline, std::move(live->root), std::move(live->metadata));
          } else {
            startWrite(baseline, root, FilesystemMetadataSnapshot::empty());
          }
        });
  });
}

void ViewerGrowthBaseline::startBaselineWrite(const Uuid& request, const ViewerTask& write, IndexNode root,
                                              FilesystemMetadataSnapshot metadata, const BaselineStore& store,
                                              const std::string& key, const BaselineStore::RetentionPolicy& policy,
                                              Timestamp createdAt) {
  // A build that names no version files its starting scans as "dev".
  const std::string appVersion = context_.appVersion.empty() ? "dev" : context_.appVersion;
  // Owns copies of all it needs, since it runs off the main queue and may still be running when
  // this object is gone.
  auto work = [root = std::move(root), metadata = std::move(metadata), store, key, policy, createdAt, appVersion,
               record = mainQueueDiagnosticRecorder(),
               token = write.token()](const ScanIOControl&) -> std::optional<BaselineWriteOutcome> {
    return writeStartingScan(root, metadata, store, key, policy, createdAt, appVersion, record, token);
  };
  // Encoding a large tree and writing it take long; a stuck data folder answers at the deadline.
  auto broker = std::make_shared<ScanIOBroker>(
      ScanIOPolicy::protectedTimeout(GrowthBaselineLoader::fileCallDeadlineSeconds), context_.clock);
  // The reply holds the broker too, which keeps it in existence until the answer has been
  // delivered.
  broker->performThen(write.token(), std::move(work), context_.mainQueue,
                      [this, alive = replies_.liveness(), broker, request,
                       createdAt](ScanIOResult<std::optional<BaselineWriteOutcome>> result) {
                        // Two kinds of empty answer are told apart. An empty inner value means the
                        // write was stopped and needs no report; a missing outer value, as after
                        // the deadline, goes on below as a default outcome and is reported as a
                        // failed save.
                        if (!alive() || (result.hasValue() && !result.value())) {
                          return;  // gone, or cancelled before anything was written
                        }
                        completeBaselineWrite(result.hasValue() ? *result.value() : BaselineWriteOutcome{}, request,
                                              createdAt);
                      });
}

// Ends a save that never reached the write. The progress flag falls before the failure is
// published, so observers of the failure do not still see a save running.
void ViewerGrowthBaseline::abandonBaselineWrite(const Uuid& request) {
  if (baselineWriteRequestID_ != request) {
    return;
  }
  baselineWriteTask_.reset();
  baselineWriteRequestID_.reset();
  baselineWriteInProgress.set(false);
  reportBaselineFailure(BaselineFailure::save);
}

void ViewerGrowthBaseline::completeBaselineWrite(const BaselineWriteOutcome& outcome, const Uuid& request,
                                                 Timestamp createdAt) {
  if (baselineWriteRequestID_ != request) {
    return;
  }
  baselineWriteTask_.reset();
  baselineWriteRequestID_.reset();
  baselineWriteInProgress.set(false);
  // A scan refused for its size wrote nothing, so it skips the notifications and shows the storage
  // limit failure. One that was written and then pruned posts both notifications first and ends
  // with the same failure.
  if (!outcome.fileExists) {
    if (outcome.wroteFile) {
      // Pruned away at once: every window, this one included, rereads its history.
      context_.notifications.post(std::string(BaselineStore::kStorageChangedNotification));
      context_.notifications.post(std::string(BaselineStore::kHistoryChangedNotification));
    }
    reportBaselineFailure(outcome.exceedsStorageLimit ? BaselineFailure::storageLimit : BaselineFailure::save);
    return;
  }
  baselineDate.set(createdAt);
  ++completedBaselineWriteCount_;
  // Replaces the loader, so the next comparison reads the new scan and not what the old loader
  // held.
  refreshGrowthBaseline();
  context_.showToast(ToastContent::plain(std::string(startingScanSavedText)));
  // Our own origin: this part's observer ignores the change it made.
  BaselineStore::postHistoryChanged(growthBaselineNotificationOriginID_, context_.notifications);
  if (outcome.retentionSucceeded) {
    clearBaselineFailure(BaselineFailure::retentionCleanup);
  } else {
    reportBaselineFailure(BaselineFailure::retentionCleanup);
  }
}

BaselineStore::RetentionPolicy ViewerGrowthBaseline::baselineRetentionPolicy() const {
  const UserDefaults& settings = *context_.settings;
  // The count setting is held between 1 and 50: a stored 0 keeps one scan and a stored 80 keeps
  // fifty, so a bad setting cannot ask for none.
  BaselineStore::RetentionPolicy policy = BaselineStore::currentRetentionPolicy(
      std::clamp<std::int64_t>(SettingsStore::baselineRetentionCount(settings), 1, 50), &settings);
  // The test budget replaces only the byte limit; the other limits of the policy stay in force.
  policy.maximumTotalBytes = baselineStorageBudgetBytesForTesting_.value_or(policy.maximumTotalBytes);
  return policy;
}

// There is a single slot, so a new failure replaces the one shown. It also appears again when the
// user had dismissed an earlier one.
void ViewerGrowthBaseline::reportBaselineFailure(BaselineFailure operation) {
  baselineFailure.set(operation);
  baselineFailureDismissed.set(false);
}

void ViewerGrowthBaseline::clearBaselineFailure(BaselineFailure operation) {
  // Success in one step must not hide the failure of another, so the slot is emptied only when it
  // holds this very operation.
  if (*baselineFailure == operation) {
    baselineFailure.set(std::nullopt);
    baselineFailureDismissed.set(false);
  }
}

void ViewerGrowthBaseline::retryGrowthBaselineOperation(const std::string& zoomedPath) {
  if (!baselineFailure->has_value()) {
    return;
  }
  // Copied before the slot is emptied, as the switch still needs it. Emptying comes before the
  // retry, because a retry can fail at once and its report would otherwise be wiped.
  const BaselineFailure failed = **baselineFailure;
  baselineFailureDismissed.set(false);
  baselineFailure.set(std::nullopt);
  switch (failed) {
    case BaselineFailure::save:
    case BaselineFailure::storageLimit:
      saveStartingScan();
      break;
    case BaselineFailure::headerLoad:
      refreshBaselineInfo();
      break;
    case BaselineFailure::comparisonLoad:
      context_.retryComparison(zoomedPath);
      break;
    case BaselineFailure::retentionCleanup:
      retryBaselineRetentionCleanup();
      break;
  }
}

void ViewerGrowthBaseline::retryBaselineRetentionCleanup() {
  std::optional<BaselineStore> store = startingScanStore();
  cancelBaselineTask(baselineCleanupTask_);
  if (!store || !context_.reader) {
    reportBaselineFailure(BaselineFailure::retentionCleanup);
    return;
  }
  ViewerTask task;
  baselineCleanupTask_ = task;
  // Uses the reader's broker so that a stuck folder cannot block the main queue. The background
  // part returns true only when both cleanup steps passed.
  context_.reader->rootIdentityBroker->performThen(
      task.token(),
      [store = *store, policy = baselineRetentionPolicy(), now = context_.currentDate(),
       record = mainQueueDiagnosticRecorder()](const ScanIOControl&) {
        std::optional<DiagnosticsError> failure = cleanUpStartingScans(store, policy, now);
        if (failure) {
          record(DiagnosticsEvent::growthRetentionRetryFailed, *failure);
        }
        return !failure;
      },
      context_.mainQueue, [this, alive = replies_.liveness(), token = task.token()](ScanIOResult<bool> result) {
        // A cancelled retry may have been replaced by a newer one whose task now fills the slot,
        // so it must not reset that slot or report a result.
        if (!alive() || token.stop_requested()) {
          return;
        }
        baselineCleanupTask_.reset();
        // No answer in time counts as a failure, the same as a cleanup that ran and failed.
        if (result.hasValue() && result.value()) {
          clearBaselineFailure(BaselineFailure::retentionCleanup);
        } else {
          reportBaselineFailure(BaselineFailure::retentionCleanup);
        }
      });
}

void ViewerGrowthBaseline::refreshBaselineRootIdentity() {
  // At most one read is under way: callers arriving meanwhile are queued as waiters and served by
  // its reply.
  if (baselineRootIdentity_ || baselineRootIdentityTask_) {
    return;
  }
  if (!context_.reader) {
    // The list is swapped out before the calls, so a waiter that queues another one adds to a
    // fresh list and not to the one being walked.
    for (auto& waiter : std::exchange(baselineVolumeKeyWaiters_, {})) {
      waiter(*this, std::nullopt);
    }
    return;
  }
  const std::uint64_t generation = ++baselineRootIdentityGeneration_;
  ViewerTask task;
  baselineRootIdentityTask_ = task;
  context_.reader->readRootIdentity(
      std::string(context_.shownTree().rootPath), task.token(), context_.mainQueue,
      [this, alive = replies_.liveness(), token = task.token(),
       generation](ScanIOResult<std::optional<BaselineStore::RootIdentity>> result) {
        if (token.stop_requested() || !alive() || baselineRootIdentityGeneration_ != generation) {
          return;
        }
        // Emptied before the waiters run and even after a failed read. The identity is then still
        // missing, so the next request for the key starts a new read.
        baselineRootIdentityTask_.reset();
        if (result.hasValue() && result.value()) {
          baselineRootIdentity_ = result.value();
        }
        for (auto& waiter : std::exchange(baselineVolumeKeyWaiters_, {})) {
          waiter(*this, baselineVolumeKey());
        }
      });
}

// `then` may run before this returns, or later from the reply, and gets no key when the identity
// could not be read.
void ViewerGrowthBaseline::resolveBaselineVolumeKey(
    std::function<void(ViewerGrowthBaseline&, std::optional<std::string>)> then) {
  if (baselineRootIdentity_) {
    then(*this, baselineVolumeKey());
    return;
  }
  baselineVolumeKeyWaiters_.push_back(std::move(then));
  refreshBaselineRootIdentity();
}

void ViewerGrowthBaseline::resetGrowthBaselineLoader() {
  std::shared_ptr<GrowthBaselineLoader> previous = std::exchange(growthBaselineLoader_, nullptr);
  // Replies of the old loader carry the earlier number and are recognised as outdated, which is
  // why the load count can go straight to zero here.
  ++growthBaselineLoaderGeneration_;
  growthBaselineLoaderIdentity_.reset();
  growthBaselineLoadsInFlight_ = 0;
  growthBaselinePreflightAvailability_.reset();
  growthBaselineAvailability.set(GrowthBaselineAvailability{});
  growthBaselineRootIdentityValue.set(std::nullopt);
  growthBaselineSettledAvailability_ = GrowthBaselineAvailability{};
  growthBaselineSettledRootIdentityValue_.reset();
  if (previous) {
    // A load still running on it ends as a cancellation, which the new generation ignores.
    context_.mainQueue.post([previous] { previous->invalidate(); });
  }
}

void ViewerGrowthBaseline::installGrowthBaselineLoader(const BaselineStore& store, const std::string& volumeKey) {
  resetGrowthBaselineLoader();
  growthBaselineLoader_ = context_.makeGrowthBaselineLoader ? context_.makeGrowthBaselineLoader(store, volumeKey)
                                                            : std::make_shared<GrowthBaselineLoader>(store, volumeKey);
  // The folder is normalised as text, so "/data/./scans" and "/data/scans" count as the same
  // store. Links are not resolved. loadGrowthBaselineForComparison() has to build its identity in
  // the same way, or it would replace the loader on each call.
  growthBaselineLoaderIdentity_ =
      GrowthBaselineLoaderIdentity{std::filesystem::path(store.baseDirectory()).lexically_normal().string(), volumeKey};
}

bool ViewerGrowthBaseline::isCancellation(const GrowthComparisonLoadError& error) {
  const auto* load = std::get_if<GrowthBaselineLoadError>(&error);
  return load && load->code() == GrowthBaselineLoadErrorCode::cancelled;
}

DiagnosticsError ViewerGrowthBaseline::diagnosticsErrorOf(const GrowthComparisonLoadError& error) {
  // An error that is not about the root identity must be a load error, since std::get throws
  // otherwise. A load error that carries a file error is reported by that more exact cause.
  if (const auto* identity = std::get_if<BaselineRootIdentityError>(&error)) {
    return DiagnosticsError::of(*identity);
  }
  const auto& load = std::get<GrowthBaselineLoadError>(error);
  if (const auto* file = std::get_if<FileError>(&load.payload)) {
    return DiagnosticsError::of(*file);
  }
  return DiagnosticsError::of(load.code());
}

void ViewerGrowthBaseline::loadGrowthBaselineForComparison(std::function<void(const GrowthComparisonLoad&)> done) {
  resolveBaselineVolumeKey([done = std::move(done)](ViewerGrowthBaseline& baseline, std::optional<std::string> key) {
    std::optional<BaselineStore> store = baseline.startingScanStore();
    if (!key || !store) {
      if (done) {
        done(std::unexpected(BaselineRootIdentityError::unavailable));  // nothing changed
      }
      return;
    }
    const GrowthBaselineLoaderIdentity identity{
        std::filesystem::path(store->baseDirectory()).lexically_normal().string(), *key};
    // The loader is kept while folder and key stay the same, so repeated or overlapping
    // comparisons share it.
    if (!baseline.growthBaselineLoader_ || baseline.growthBaselineLoaderIdentity_ != identity) {
      baseline.installGrowthBaselineLoader(*store, *key);
    }
    const std::uint64_t generation = baseline.growthBaselineLoaderGeneration_;
    // Only the first of several overlapping loads saves the state to return to. A second would
    // find "loading" there, and a cancellation could then never restore the earlier state.
    if (baseline.growthBaselineLoadsInFlight_ == 0) {
      baseline.growthBaselinePreflightAvailability_ = *baseline.growthBaselineAvailability;
    }
    ++baseline.growthBaselineLoadsInFlight_;
    // Only the published state turns to loading; the settled copies keep the last finished result
    // meanwhile.
    baseline.growthBaselineAvailability.set(GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::loading));
    baseline.growthBaselineRootIdentityValue.set(std::nullopt);
    baseline.growthBaselineLoader_->load(
        baseline.growthBaselineLoadStop_.get_token(), baseline.context_.mainQueue,
        [&baseline, alive = baseline.replies_.liveness(), generation, done](GrowthBaselineLoader::LoadResult result) {
          if (!alive()) {
            return;
          }
          if (baseline.growthBaselineLoaderGeneration_ != generation) {
            // Outlived a replaced loader, a refresh or stop(): a cancellation that changes nothing.
            if (done) {
              done(std::unexpected(GrowthBaselineLoadError::cancelled()));
            }
            return;
          }
          // State lands before `done` runs, so the callback already sees the new availability and
          // date.
          baseline.landGrowthBaselineLoad(generation, result);
          if (done) {
            done(result ? GrowthComparisonLoad(*result) : std::unexpected(result.error()));
          }
        });
  });
}

void ViewerGrowthBaseline::landGrowthBaselineLoad(std::uint64_t generation,
                                                  const GrowthBaselineLoader::LoadResult& result) {
  using State = GrowthBaselineAvailability::State;
  // Read before the count drops below. With two loads running, a failure of the first leaves the
  // state at loading and takes the count from 2 to 1; the second then decides what is shown.
  const bool onlyLoad = growthBaselineLoadsInFlight_ == 1;
  if (result) {
    if (*result) {
      const LoadedGrowthBaseline& loaded = **result;
      growthBaselineAvailability.set(GrowthBaselineAvailability::available(loaded.revision));
      growthBaselineRootIdentityValue.set(loaded.rootIdentityValue);
      baselineDate.set(loaded.revision.createdAt);
    } else {
      growthBaselineAvailability.set(GrowthBaselineAvailability::of(State::absent));
      growthBaselineRootIdentityValue.set(std::nullopt);
      baselineDate.set(std::nullopt);
    }
    // Copied after the published values are set, so the settled pair matches them for a found scan
    // as well as for an absent one.
    growthBaselineSettledAvailability_ = *growthBaselineAvailability;
    growthBaselineSettledRootIdentityValue_ = *growthBaselineRootIdentityValue;
  } else if (result.error().code() == GrowthBaselineLoadErrorCode::cancelled) {
    // Restores the earlier state only when no other load is left and none has landed a result
    // meanwhile. The settled copies are not touched, since a cancellation finds out nothing.
    if (onlyLoad && growthBaselineAvailability->state == State::loading) {
      growthBaselineAvailability.set(growthBaselinePreflightAvailability_.value_or(GrowthBaselineAvailability{}));
    }
  } else if (onlyLoad) {
    growthBaselineAvailability.set(GrowthBaselineAvailability::of(State::failed));
    growthBaselineRootIdentityValue.set(std::nullopt);
    growthBaselineSettledAvailability_ = *growthBaselineAvailability;
    growthBaselineSettledRootIdentityValue_.reset();
  }
  // A reset since the load began has already zeroed the count, and taking one off now would charge
  // a load of the newer loader.
  if (generation == growthBaselineLoaderGeneration_) {
    growthBaselineLoadsInFlight_ = std::max(growthBaselineLoadsInFlight_ - 1, 0);
    if (growthBaselineLoadsInFlight_ == 0) {
      growthBaselinePreflightAvailability_.reset();
    }
  }
}

void ViewerGrowthBaseline::growthBaselineHistoryDidChange(std::optional<Uuid> origin) {
  // A notice without an origin never equals this ID, so it leads to a refresh like one from
  // another window.
  if (origin == growthBaselineNotificationOriginID_) {
    return;  // this part's own save
  }
  refreshGrowthBaseline();
  refreshBaselineInfo();
}

void ViewerGrowthBaseline::refreshGrowthBaseline() {
  // The owner is told before and after the swap, so the calls must stay in pairs around it.
  // Without a known identity the loader is only dropped, and the next comparison installs a new
  // one.
  context_.baselineWillChange();
  growthBaselineLoadsInFlight_ = 0;
  growthBaselinePreflightAvailability_.reset();
  std::optional<BaselineStore> store = baselineRootIdentity_ ? startingScanStore() : std::nullopt;
  if (store) {
    installGrowthBaselineLoader(*store, *baselineVolumeKey());
  } else {
    resetGrowthBaselineLoader();
  }
  context_.baselineDidChange();
}

void ViewerGrowthBaseline::refreshBaselineInfo() {
  const Uuid request = Uuid::random();
  // A later refresh overwrites this ID, so of several quick calls only the last may publish a date
  // or a failure.
  baselineInfoRequestID_ = request;
  clearBaselineFailure(BaselineFailure::headerLoad);  // another step's banner stays as it is
  cancelBaselineTask(baselineInfoTask_);
  ViewerTask task;
  baselineInfoTask_ = task;
  resolveBaselineVolumeKey([request, task](ViewerGrowthBaseline& baseline, std::optional<std::string> key) {
    if (baseline.baselineInfoRequestID_ != request || task.isCancelled()) {
      return;
    }
    std::optional<BaselineStore> store = baseline.startingScanStore();
    if (!key || !store || !baseline.context_.reader) {
      baseline.finishBaselineInfo(request, std::nullopt);
      return;
    }
    // The store's folder may sit on a slow or stuck volume: the read runs under a deadline.
    baseline.context_.reader->rootIdentityBroker->performThen(
        task.token(),
        [store = *store, key = *key, record = baseline.mainQueueDiagnosticRecorder()](const ScanIOControl&) {
          BaselineHeaderRead read = readNewestBaselineHeader(store, key);
          if (!read) {
            record(DiagnosticsEvent::growthBaselineHeaderLoadFailed, read.error());
          }
          return read;
        },
        baseline.context_.mainQueue,
        [&baseline, alive = baseline.replies_.liveness(), request](ScanIOResult<BaselineHeaderRead> result) {
          if (alive()) {
            // A read that gave no answer becomes an empty optional, while one that ran passes on
            // its own date or error.
            baseline.finishBaselineInfo(request, result.hasValue() ? std::optional(result.value()) : std::nullopt);
          }
        });
  });
}

void ViewerGrowthBaseline::finishBaselineInfo(const Uuid& request, const std::optional<BaselineHeaderRead>& read) {
  if (baselineInfoRequestID_ != request) {
    return;
  }
  baselineInfoTask_.reset();
  baselineInfoRequestID_.reset();
  // Tests for an answer and then for its success, not for a date. A location without a starting
  // scan is a success holding no date, which clears the date shown instead of reporting a failure.
  if (read && *read) {
    baselineDate.set(**read);
    clearBaselineFailure(BaselineFailure::headerLoad);
    return;
  }
  reportBaselineFailure(BaselineFailure::headerLoad);  // the date shown stays
}

}  // namespace quorrel
