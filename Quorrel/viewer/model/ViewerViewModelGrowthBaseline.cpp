/*
 * Saves, dates and cleans up the starting scans that growth is measured against, and keeps the
 * loader that hands one to a comparison. Work that needs the location's key goes through
 * resolveBaselineVolumeKey, which holds callers until the root identity is read; the slow file
 * work then runs on a broker and its result comes back on the main queue. Requests can be
 * superseded while they wait, so results are matched by a random id, a generation number or a stop
 * token before they change the model. Failures share one banner field, and clearBaselineFailure
 * empties it only while it still shows the given kind. A save that lands rebuilds the loader
 * before other observers hear of it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"

namespace quorrel {
namespace {

using BaselineHeaderRead = std::expected<std::optional<Timestamp>, DiagnosticsError>;

// The creation date in the header of the newest starting scan of `volumeKey`, reading no more
// than the header's first 16 bytes; none when the location has no starting scan.
BaselineHeaderRead readNewestBaselineHeader(const BaselineStore& store, const std::string& volumeKey) {
  auto files = store.baselineFileURLs(volumeKey);
  if (!files) {
    return std::unexpected(DiagnosticsError::of(files.error()));
  }
  if (files->empty()) {
    return std::nullopt;
  }
  // The last entry is taken as the newest, so this relies on baselineFileURLs listing oldest
  // first.
  const int descriptor = ::open(files->back().c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::unexpected(DiagnosticsError{DiagnosticsErrorFamily::posix, errno});
  }
  char header[16];
  ssize_t count = 0;
  // Only an interrupted read is repeated. A file shorter than 16 bytes gives a smaller count, and
  // the decoder below sees just the bytes that were read.
  do {
    count = ::read(descriptor, header, sizeof header);
  } while (count < 0 && errno == EINTR);
  // Kept before close, which may overwrite errno. When both calls fail, the read's error is the
  // one reported.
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

void cancelBaselineTask(std::optional<ViewerTask>& task) {
  if (task) {
    task->cancel();
    task.reset();
  }
}

// Stale temporaries first, then what the policy keeps no more; the first failure, if any.
std::optional<DiagnosticsError> cleanUpStartingScans(const BaselineStore& store,
                                                     const BaselineStore::RetentionPolicy& policy, Timestamp now) {
  // The cutoff is an age counted back from `now`. A failure here returns at once, so the prune
  // below does not run in that round.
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
std::optional<ViewerViewModel::BaselineWriteOutcome> writeStartingScan(
    const IndexNode& root, const FilesystemMetadataSnapshot& metadata, const BaselineStore& store,
    const std::string& key, const BaselineStore::RetentionPolicy& policy, Timestamp createdAt,
    const std::string& appVersion, const std::function<void(DiagnosticsEvent, const DiagnosticsError&)>& record,
    const std::stop_token& stop) {
  auto bytes = BaselineCodec::encode(root, key, createdAt, appVersion, metadata);
  // The last look at the stop flag: a cancel during encoding prevents the write, while one that
  // comes later still leaves the file written and the cleanup done.
  if (stop.stop_requested()) {
    return std::nullopt;
  }
  ViewerViewModel::BaselineWriteOutcome outcome;
  if (!bytes) {
    record(DiagnosticsEvent::growthBaselineSaveFailed, DiagnosticsError::of(bytes.error().code()));
    return outcome;
  }
  // Checked before the write so that an oversized scan never displaces older ones. With a budget
  // of 1000 bytes, a scan of 1000 is written and one of 1001 is refused.
  if (static_cast<std::int64_t>(bytes->size()) > policy.maximumTotalBytes) {
    outcome.exceedsStorageLimit = true;  // nothing written
    return outcome;
  }
  auto url = store.write(*bytes, key, createdAt);
  if (!url) {
    record(DiagnosticsEvent::growthBaselineSaveFailed, DiagnosticsError::of(url.error()));
    return outcome;
  }
  // From here the save itself counts as done: a failed cleanup is recorded and reported through
  // retentionSucceeded, but does not undo the write.
  outcome.wroteFile = true;
  std::optional<DiagnosticsError> cleanup = cleanUpStartingScans(store, policy, createdAt);
  if (cleanup) {
    record(DiagnosticsEvent::growthRetentionCleanupFailed, *cleanup);
  }
  outcome.retentionSucceeded = !cleanup;
  // The retention policy covers the new file too, so success is judged by what is still on disk
  // after the prune and not by the write alone.
  outcome.fileExists = ::access(url->c_str(), F_OK) == 0;
  outcome.exceedsStorageLimit = !outcome.fileExists;  // the prune kept the budget by removing it
  return outcome;
}

}  // namespace

// A store supplied by the services wins over the standard one. The result can be empty, so callers
// test it before use.
std::optional<BaselineStore> ViewerViewModel::startingScanStore() const {
  return services_.baselineStore ? services_.baselineStore : BaselineStore::standard();
}

// None until refreshBaselineRootIdentity has read the identity; code that can wait for it uses
// resolveBaselineVolumeKey instead.
std::optional<std::string> ViewerViewModel::baselineVolumeKey() const {
  return baselineRootIdentity ? std::optional(baselineRootIdentity->locationKey()) : std::nullopt;
}

// Dropping the tab also drops the key it was published under, so the key cannot outlive its tab.
// publishGrowthTab therefore sets the key together with a tab that has a value.
void ViewerViewModel::setGrowthTab(std::optional<GrowthTabModel> tab) {
  if (!tab) {
    growthPublishedKey.reset();
  }
  growthTab.set(std::move(tab));
  updateRetainedVisualizationDiagnostics();
}

bool ViewerViewModel::canSaveStartingScan() const {
  // A saved scan's tree is another computer's: filed here it would pass for this location's.
  return *scanState == ScanState::complete && snapshotRoot->has_value() && !isImportedSavedScan();
}

void ViewerViewModel::makeAutomaticBaselineIfNeeded() {
  // The services' own answer, when there is one, replaces the general read-only setting.
  const bool readOnly = services_.isReadOnlyMode ? services_.isReadOnlyMode() : isReadOnlyModeEnabled();
  if (!SettingsStore::automaticBaselineOnScanComplete(*services_.settings) || !canSaveStartingScan() || readOnly) {
    return;
  }
  // If version 7 has already been tried, a second completion event for version 7 stops here;
  // version 8 saves again.
  if (lastAutomaticallyBaselinedSnapshotVersion == *snapshotIndexVersion) {
    return;
  }
  // Recorded before the save runs: one attempt per version, whether it succeeds or not.
  lastAutomaticallyBaselinedSnapshotVersion = *snapshotIndexVersion;
  saveStartingScan();
}

// Lets background work report a diagnostic without touching the model off the main queue: event
// and error are copied into a posted step, which does nothing once the model is gone. The queue is
// held by address, so it has to outlive the recorders made here.
std::function<void(DiagnosticsEvent, const DiagnosticsError&)> ViewerViewModel::mainQueueDiagnosticRecorder() {
  return [queue = &services_.mainQueue, self = weakRef()](DiagnosticsEvent event, const DiagnosticsError& error) {
    queue->post([self, event, error] {
      if (auto model = self.lock()) {
        model->recordDiagnostic(event, error);
      }
    });
  };
}

// Runs in three stages that may each finish later: resolve the location's key, ask the volume
// actor for its live tree, then encode and write on a broker. The request id made here is checked
// again after each stage, so only the newest save can change the model's save state.
void ViewerViewModel::saveStartingScan() {
  const bool readOnly = services_.isReadOnlyMode ? services_.isReadOnlyMode() : isReadOnlyModeEnabled();
  if (!canSaveStartingScan() || readOnly) {
    return;
  }
  // The tree of this request, filed as it is when its actor cannot hand over the live one.
  const IndexNode root = **snapshotRoot;
  const BaselineStore::RetentionPolicy policy = baselineRetentionPolicy();
  // Fixed at the request and passed along, so the encoded scan, the stored file, the retention
  // cutoff and the date shown agree however long the write takes.
  const Timestamp createdAt = services_.currentDate();
  const Uuid request = Uuid::random();
  baselineWriteRequestID = request;
  baselineWriteInProgress = true;
  clearBaselineFailure(BaselineFailure::save);
  clearBaselineFailure(BaselineFailure::storageLimit);
  cancelBaselineTask(baselineWriteTask);  // a running save is superseded
  // Stands in the slot while the key is being resolved, so a newer save can cancel this one before
  // there is a write to cancel. It is replaced by the `write` task below.
  ViewerTask preparation;
  baselineWriteTask = preparation;
  resolveBaselineVolumeKey([request, preparation, root, policy, createdAt](ViewerViewModel& model,
                                                                           std::optional<std::string> key) {
    std::optional<BaselineStore> store = model.startingScanStore();
    // A missing key or store ends this save with a failure banner. A superseded request takes the
    // same path, but abandonBaselineWrite then finds another id and leaves the newer save alone.
    if (!key || !store || model.baselineWriteRequestID != request || preparation.isCancelled()) {
      model.abandonBaselineWrite(request);
      return;
    }
    ViewerTask write;
    model.baselineWriteTask = write;
    // The actor's live tree with its item metadata, as the actor holds it now; an actor that
    // cannot tell leaves the published tree without metadata.
    const auto startWrite = [request, write, policy, createdAt, store = *store, key = *key](
                                ViewerViewModel& owner, IndexNode tree, FilesystemMetadataSnapshot metadata) {
      // The actor answers later, and another save may have begun meanwhile; its id and task must
      // not be overwritten by this one.
      if (owner.baselineWriteRequestID != request || write.isCancelled()) {
        return;
      }
      owner.startBaselineWrite(request, write, std::move(tree), std::move(metadata), store, key, policy, createdAt);
    };
    if (!model.volumeActor) {
      startWrite(model, root, FilesystemMetadataSnapshot::empty());
      return;
    }
    model.volumeActor->indexRootWithMetadata(
        model.services_.mainQueue, [self = model.weakRef(), root, startWrite](
                                       std::optional<VolumeActor::IndexRootWithMetadata> live) mutable {
          if (auto owner = self.lock()) {
            if (live) {
              startWrite(*owner, std::move(live->root), std::move(live->metadata));
            } else {
              startWrite(*owner, root, FilesystemMetadataSnapshot::empty());
            }
          }
        });
  });
}

// Hands the tree to a broker of its own. The callback holds that broker until the result arrives,
// and holds the model only weakly, so a long write does not keep a closed model alive.
void ViewerViewModel::startBaselineWrite(const Uuid& request, const ViewerTask& write, IndexNode root,
                                         FilesystemMetadataSnapshot metadata, const BaselineStore& store,
                                         const std::string& key, const BaselineStore::RetentionPolicy& policy,
                                         Timestamp createdAt) {
  // A build that names no version files its starting scans as "dev".
  const std::string appVersion = services_.appVersion.empty() ? "dev" : services_.appVersion;
  // Owns copies of all it reads, since it runs away from the main queue while the model may
  // change. The token goes in as well, for the check between encoding and writing.
  auto work = [root = std::move(root), metadata = std::move(metadata), store, key, policy, createdAt, appVersion,
               record = mainQueueDiagnosticRecorder(),
               token = write.token()](const ScanIOControl&) -> std::optional<BaselineWriteOutcome> {
    return writeStartingScan(root, metadata, store, key, policy, createdAt, appVersion, record, token);
  };
  // Encoding a large tree and writing it take long; a stuck data folder answers at the deadline.
  auto broker = std::make_shared<ScanIOBroker>(
      ScanIOPolicy::protectedTimeout(GrowthBaselineLoader::fileCallDeadlineSeconds), services_.clock);
  broker->performThen(write.token(), std::move(work), services_.mainQueue,
                      [self = weakRef(), broker, request,
                       createdAt](ScanIOResult<std::optional<BaselineWriteOutcome>> result) {
                        auto owner = self.lock();
                        // Two layers: the outer one says whether the broker got an answer, the
                        // inner one is empty when the work stopped before its write. Only that
                        // inner empty is silent, because whoever cancelled the task owns the state
                        // now.
                        if (!owner || (result.hasValue() && !result.value())) {
                          return;  // gone, or cancelled before anything was written
                        }
                        // No answer, as after a missed deadline, becomes a default outcome without
                        // a file, which shows as a failed save.
                        owner->completeBaselineWrite(result.hasValue() ? *result.value() : BaselineWriteOutcome{},
                                                     request, createdAt);
                      });
}

// Ends a save that never reached its write. It acts only for the current request, because clearing
// the slot for an older one would drop the newer save's task and id.
void ViewerViewModel::abandonBaselineWrite(const Uuid& request) {
  if (baselineWriteRequestID != request) {
    return;
  }
  baselineWriteTask.reset();
  baselineWriteRequestID.reset();
  baselineWriteInProgress = false;
  baselineFailure = BaselineFailure::save;
  baselineFailureDismissed = false;
}

// Settles the save on the main queue. A file still on disk counts as success even if the cleanup
// failed; otherwise the banner tells a storage limit from a plain failure.
void ViewerViewModel::completeBaselineWrite(const BaselineWriteOutcome& outcome, const Uuid& request,
                                            Timestamp createdAt) {
  if (baselineWriteRequestID != request) {
    return;
  }
  baselineWriteTask.reset();
  baselineWriteRequestID.reset();
  baselineWriteInProgress = false;
  // With a budget of 1000 bytes, a scan of 1200 ends here with nothing written and no
  // notification. A scan that was written and then pruned also ends here, but other history may
  // have gone with it, so the change is announced.
  if (!outcome.fileExists) {
    if (outcome.wroteFile) {
      // Pruned away at once: every window, this one included, rereads its history.
      services_.notifications.post(std::string(BaselineStore::kStorageChangedNotification));
      services_.notifications.post(std::string(BaselineStore::kHistoryChangedNotification));
    }
    baselineFailure = outcome.exceedsStorageLimit ? BaselineFailure::storageLimit : BaselineFailure::save;
    baselineFailureDismissed = false;
    return;
  }
  baselineDate = createdAt;
  ++completedBaselineWriteCount;
  // Drops the loader and the growth tab that were built on the earlier starting scan, so the next
  // comparison loads afresh.
  refreshGrowthBaseline();
  toasts_.show(ToastContent::plain(std::string(startingScanSavedText)));
  // Our own origin: this model's observer ignores the change it made.
  BaselineStore::postHistoryChanged(growthBaselineNotificationOriginID, services_.notifications);
  // Runs last because a cleanup failure is shown although the save succeeded; an earlier cleanup
  // banner goes away once a cleanup works.
  if (outcome.retentionSucceeded) {
    clearBaselineFailure(BaselineFailure::retentionCleanup);
  } else {
    baselineFailure = BaselineFailure::retentionCleanup;
    baselineFailureDismissed = false;
  }
}

// The stored count is forced into 1 to 50 before the policy is built: 0 becomes 1, so the newest
// scan has a place, and 80 becomes 50. A byte budget set for tests replaces the policy's own.
BaselineStore::RetentionPolicy ViewerViewModel::baselineRetentionPolicy() const {
  const UserDefaults& settings = *services_.settings;
  BaselineStore::RetentionPolicy policy = BaselineStore::currentRetentionPolicy(
      std::clamp<std::int64_t>(SettingsStore::baselineRetentionCount(settings), 1, 50), &settings);
  policy.maximumTotalBytes = baselineStorageBudgetBytesForTesting.value_or(policy.maximumTotalBytes);
  return policy;
}

void ViewerViewModel::clearBaselineFailure(BaselineFailure operation) {
  // An empty banner equals no kind, so nothing is written then, and a failure of another kind
  // stays visible.
  if (*baselineFailure == operation) {
    baselineFailure = std::nullopt;
    baselineFailureDismissed = false;
  }
}

// Repeats the step that the banner names. `zoomedPath` matters only for a failed comparison; the
// other steps work on the whole location.
void ViewerViewModel::retryGrowthBaselineOperation(const std::string& zoomedPath) {
  if (!baselineFailure->has_value()) {
    return;
  }
  // Copied first, since the field is emptied before the step starts. The step can then set a new
  // failure, even at once, without it being wiped here.
  const BaselineFailure failed = **baselineFailure;
  baselineFailureDismissed = false;
  baselineFailure = std::nullopt;
  switch (failed) {
    case BaselineFailure::save:
    case BaselineFailure::storageLimit:
      saveStartingScan();
      break;
    case BaselineFailure::headerLoad:
      refreshBaselineInfo();
      break;
    case BaselineFailure::comparisonLoad:
      growthPipeline.cancel();  // the same key is no duplicate now
      requestGrowthAggregation(zoomedPath);
      break;
    case BaselineFailure::retentionCleanup:
      retryBaselineRetentionCleanup();
      break;
  }
}

// Runs the cleanup alone, without a new save, on the reader's broker. Starting it again cancels
// the retry before it.
void ViewerViewModel::retryBaselineRetentionCleanup() {
  std::optional<BaselineStore> store = startingScanStore();
  cancelBaselineTask(baselineCleanupTask);
  if (!store || !viewerFilesystemReader) {
    baselineFailure = BaselineFailure::retentionCleanup;
    baselineFailureDismissed = false;
    return;
  }
  ViewerTask task;
  baselineCleanupTask = task;
  viewerFilesystemReader->rootIdentityBroker->performThen(
      task.token(),
      [store = *store, policy = baselineRetentionPolicy(), now = services_.currentDate(),
       record = mainQueueDiagnosticRecorder()](const ScanIOControl&) {
        std::optional<DiagnosticsError> failure = cleanUpStartingScans(store, policy, now);
        if (failure) {
          record(DiagnosticsEvent::growthRetentionRetryFailed, *failure);
        }
        return !failure;
      },
      services_.mainQueue, [self = weakRef(), token = task.token()](ScanIOResult<bool> result) {
        auto owner = self.lock();
        // After a cancel the slot may already hold a newer retry, so this one must not reset it or
        // change the banner.
        if (!owner || token.stop_requested()) {
          return;
        }
        owner->baselineCleanupTask.reset();
        // Success needs both an answer from the broker and a true from the cleanup; a missed
        // deadline counts as a failure.
        if (result.hasValue() && result.value()) {
          owner->clearBaselineFailure(BaselineFailure::retentionCleanup);
        } else {
          owner->baselineFailure = BaselineFailure::retentionCleanup;
          owner->baselineFailureDismissed = false;
        }
      });
}

// Starts at most one read at a time. Callers that arrive during a read stay in the waiter list and
// are answered together when it ends.
void ViewerViewModel::refreshBaselineRootIdentity() {
  if (baselineRootIdentity || baselineRootIdentityTask) {
    return;
  }
  if (!viewerFilesystemReader) {
    // Without a reader no answer will come later, so the waiters get none now. The list is emptied
    // before the calls because a waiter may ask for the key again, which would add to the list
    // being walked.
    for (auto& waiter : std::exchange(baselineVolumeKeyWaiters_, {})) {
      waiter(*this, std::nullopt);
    }
    return;
  }
  const std::uint64_t generation = ++baselineRootIdentityGeneration;
  ViewerTask task;
  baselineRootIdentityTask = task;
  viewerFilesystemReader->readRootIdentity(
      *rootPath, task.token(), services_.mainQueue,
      [self = weakRef(), token = task.token(),
       generation](ScanIOResult<std::optional<BaselineStore::RootIdentity>> result) {
        auto model = self.lock();
        if (token.stop_requested() || !model || model->baselineRootIdentityGeneration != generation) {
          return;
        }
        model->baselineRootIdentityTask.reset();
        // A failed read leaves the identity empty: the waiters get no key, and because the task
        // slot is free again, the next request tries once more.
        if (result.hasValue() && result.value()) {
          model->baselineRootIdentity = result.value();
        }
        for (auto& waiter : std::exchange(model->baselineVolumeKeyWaiters_, {})) {
          waiter(*model, model->baselineVolumeKey());
        }
      });
}

// `then` may run before this returns, when the identity is known or there is no reader. Callers
// therefore store their request id and task first. Otherwise it runs on the main queue after the
// read.
void ViewerViewModel::resolveBaselineVolumeKey(
    std::function<void(ViewerViewModel&, std::optional<std::string>)> then) {
  if (baselineRootIdentity) {
    then(*this, baselineVolumeKey());
    return;
  }
  baselineVolumeKeyWaiters_.push_back(std::move(then));
  refreshBaselineRootIdentity();
}

// Forgets the loader and all state tied to it. The generation goes up so that answers still on
// their way from the old loader are recognised and dropped, and the load count starts again at
// zero because those answers will not lower it.
void ViewerViewModel::resetGrowthBaselineLoader() {
  std::shared_ptr<GrowthBaselineLoader> previous = std::exchange(growthBaselineLoader, nullptr);
  ++growthBaselineLoaderGeneration;
  growthBaselineLoaderIdentity.reset();
  growthBaselineLoadsInFlight = 0;
  growthBaselinePreflightAvailability.reset();
  growthBaselineAvailability = GrowthBaselineAvailability{};
  growthBaselineRootIdentityValue = std::nullopt;
  growthBaselineSettledAvailability = GrowthBaselineAvailability{};
  growthBaselineSettledRootIdentityValue.reset();
  if (previous) {
    // A load still running on it ends as a cancellation, which the new generation ignores.
    services_.mainQueue.post([previous] { previous->invalidate(); });
  }
}

void ViewerViewModel::installGrowthBaselineLoader(const BaselineStore& store, const std::string& volumeKey) {
  resetGrowthBaselineLoader();
  growthBaselineLoader = services_.makeGrowthBaselineLoader
                             ? services_.makeGrowthBaselineLoader(store, volumeKey)
                             : std::make_shared<GrowthBaselineLoader>(store, volumeKey);
  // Normalised as text so that spellings of one folder compare equal: "/data/./scans" and
  // "/data/scans" keep the same loader. Symbolic links are not resolved.
  growthBaselineLoaderIdentity =
      GrowthBaselineLoaderIdentity{std::filesystem::path(store.baseDirectory()).lexically_normal().string(), volumeKey};
}

// Tells a load that was called off from one that went wrong. An unavailable root identity is not a
// cancellation, so it is reported as a failure.
bool ViewerViewModel::isCancellation(const GrowthComparisonLoadError& error) {
  const auto* load = std::get_if<GrowthBaselineLoadError>(&error);
  return load && load->code() == GrowthBaselineLoadErrorCode::cancelled;
}

DiagnosticsError ViewerViewModel::diagnosticsErrorOf(const GrowthComparisonLoadError& error) {
  if (const auto* identity = std::get_if<BaselineRootIdentityError>(&error)) {
    return DiagnosticsError::of(*identity);
  }
  const auto& load = std::get<GrowthBaselineLoadError>(error);
  // The file error inside says more than the load's general code, so it is preferred when there is
  // one.
  if (const auto* file = std::get_if<FileError>(&load.payload)) {
    return DiagnosticsError::of(*file);
  }
  return DiagnosticsError::of(load.code());
}

// Loads the starting scan for a comparison and passes the result to `done`, which may be empty.
// The loader is kept as long as folder and key stay the same, and the availability shown turns to
// loading until landGrowthBaselineLoad settles it.
void ViewerViewModel::loadGrowthBaselineForComparison(std::function<void(const GrowthComparisonLoad&)> done) {
  resolveBaselineVolumeKey([done = std::move(done)](ViewerViewModel& model, std::optional<std::string> key) {
    std::optional<BaselineStore> store = model.startingScanStore();
    if (!key || !store) {
      if (done) {
        done(std::unexpected(BaselineRootIdentityError::unavailable));  // nothing changed
      }
      return;
    }
    const GrowthBaselineLoaderIdentity identity{
        std::filesystem::path(store->baseDirectory()).lexically_normal().string(), *key};
    if (!model.growthBaselineLoader || model.growthBaselineLoaderIdentity != identity) {
      model.installGrowthBaselineLoader(*store, *key);
    }
    const std::uint64_t generation = model.growthBaselineLoaderGeneration;
    // Only the first of several overlapping loads notes the state to go back to, since a later one
    // would note "loading". From absent, loads A and B both start: A notes absent, B leaves it. If
    // both are cancelled, A changes nothing as the count is 2, and B, now at 1, restores absent.
    if (model.growthBaselineLoadsInFlight == 0) {
      model.growthBaselinePreflightAvailability = *model.growthBaselineAvailability;
    }
    ++model.growthBaselineLoadsInFlight;
    model.growthBaselineAvailability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::loading);
    model.growthBaselineRootIdentityValue = std::nullopt;
    model.growthBaselineLoader->load(
        model.growthBaselineLoadStop.get_token(), model.services_.mainQueue,
        [self = model.weakRef(), generation, done](GrowthBaselineLoader::LoadResult result) {
          auto owner = self.lock();
          if (!owner) {
            return;
          }
          if (owner->growthBaselineLoaderGeneration != generation) {
            // Outlived a replaced loader, a refresh or stop(): a cancellation that changes nothing.
            if (done) {
              done(std::unexpected(GrowthBaselineLoadError::cancelled()));
            }
            return;
          }
          // Before `done`, so that the callback finds the availability and the baseline date
          // already up to date.
          owner->landGrowthBaselineLoad(generation, result);
          if (done) {
            done(result ? GrowthComparisonLoad(*result) : std::unexpected(result.error()));
          }
        });
  });
}

// A success, with or without a scan, applies at once even if other loads are running. A
// cancellation or failure counts only for the last load in flight, because one still running may
// yet succeed.
void ViewerViewModel::landGrowthBaselineLoad(std::uint64_t generation, const GrowthBaselineLoader::LoadResult& result) {
  using State = GrowthBaselineAvailability::State;
  const bool onlyLoad = growthBaselineLoadsInFlight == 1;
  if (result) {
    if (*result) {
      const LoadedGrowthBaseline& loaded = **result;
      growthBaselineAvailability = GrowthBaselineAvailability::available(loaded.revision);
      growthBaselineRootIdentityValue = loaded.rootIdentityValue;
      baselineDate = loaded.revision.createdAt;
    } else {
      growthBaselineAvailability = GrowthBaselineAvailability::of(State::absent);
      growthBaselineRootIdentityValue = std::nullopt;
      baselineDate = std::nullopt;
    }
    // The settled pair holds the last finished answer. Loading and cancellation leave it
    // untouched, while a failure that counts replaces it.
    growthBaselineSettledAvailability = *growthBaselineAvailability;
    growthBaselineSettledRootIdentityValue = *growthBaselineRootIdentityValue;
  } else if (result.error().code() == GrowthBaselineLoadErrorCode::cancelled) {
    if (onlyLoad && growthBaselineAvailability->state == State::loading) {
      growthBaselineAvailability = growthBaselinePreflightAvailability.value_or(GrowthBaselineAvailability{});
    }
  } else if (onlyLoad) {
    // Unlike a cancellation, a failure does not bring back the earlier state, though the baseline
    // date stays.
    growthBaselineAvailability = GrowthBaselineAvailability::of(State::failed);
    growthBaselineRootIdentityValue = std::nullopt;
    growthBaselineSettledAvailability = *growthBaselineAvailability;
    growthBaselineSettledRootIdentityValue.reset();
  }
  if (generation == growthBaselineLoaderGeneration) {
    growthBaselineLoadsInFlight = std::max(growthBaselineLoadsInFlight - 1, 0);
    if (growthBaselineLoadsInFlight == 0) {
      growthBaselinePreflightAvailability.reset();
    }
  }
}

void ViewerViewModel::growthBaselineHistoryDidChange(std::optional<Uuid> origin) {
  // A notification without an origin never matches, so this model also refreshes when its own new
  // file was pruned away at once.
  if (origin == growthBaselineNotificationOriginID) {
    return;  // this model's own save
  }
  refreshGrowthBaseline();
  refreshBaselineInfo();
}

// Throws away what was derived from the old starting scan and builds it anew. Requests and the
// pipeline are cancelled before the loader is replaced, so no comparison under way can publish
// over the emptied tab.
void ViewerViewModel::refreshGrowthBaseline() {
  requestBookkeeping.lastDeltaTreemapBaselineRevisionID.reset();
  if (requests_) {
    requests_->discardGrowthDeltaTreemapRenders(*this);  // frees what it drops off the main queue
  } else {
    growthBaselineDidChange();
  }
  cancelBaselineTask(growthBaselineRequestTask);
  growthBaselineRequestID.reset();
  growthBaselineLoadsInFlight = 0;
  growthBaselinePreflightAvailability.reset();
  growthPipeline.cancel();
  // Does not read the identity itself. If it is unknown, the loader stays empty and
  // loadGrowthBaselineForComparison installs one after resolving the key.
  std::optional<BaselineStore> store = baselineRootIdentity ? startingScanStore() : std::nullopt;
  if (store) {
    installGrowthBaselineLoader(*store, *baselineVolumeKey());
  } else {
    resetGrowthBaselineLoader();
  }
  setGrowthTab(std::nullopt);
  if (requests_) {
    // The growth view on screen goes first at interactive priority; the general warmup follows.
    if (*activeVisualization == VisualizationKind::growth) {
      requests_->warmVisualization(*this, TreemapRequestPriority::interactive);
    }
    requests_->scheduleVisualizationWarmup(*this);
  }
}

// Reads just the newest scan's date, without loading its tree. A new call replaces the id and
// cancels the previous task, so the last caller decides the date shown.
void ViewerViewModel::refreshBaselineInfo() {
  const Uuid request = Uuid::random();
  baselineInfoRequestID = request;
  clearBaselineFailure(BaselineFailure::headerLoad);  // another step's banner stays as it is
  cancelBaselineTask(baselineInfoTask);
  ViewerTask task;
  baselineInfoTask = task;
  resolveBaselineVolumeKey([request, task](ViewerViewModel& model, std::optional<std::string> key) {
    if (model.baselineInfoRequestID != request || task.isCancelled()) {
      return;
    }
    std::optional<BaselineStore> store = model.startingScanStore();
    if (!key || !store || !model.viewerFilesystemReader) {
      model.finishBaselineInfo(request, std::nullopt);
      return;
    }
    // The store's folder may sit on a slow or stuck volume: the read runs under a deadline.
    model.viewerFilesystemReader->rootIdentityBroker->performThen(
        task.token(),
        [store = *store, key = *key, record = model.mainQueueDiagnosticRecorder()](const ScanIOControl&) {
          BaselineHeaderRead read = readNewestBaselineHeader(store, key);
          if (!read) {
            record(DiagnosticsEvent::growthBaselineHeaderLoadFailed, read.error());
          }
          return read;
        },
        model.services_.mainQueue, [self = model.weakRef(), request](ScanIOResult<BaselineHeaderRead> result) {
          if (auto owner = self.lock()) {
            owner->finishBaselineInfo(request, result.hasValue() ? std::optional(result.value()) : std::nullopt);
          }
        });
  });
}

// `read` is empty when there was no store, key, reader or answer in time, and holds an error when
// the header could not be read; both raise the banner.
void ViewerViewModel::finishBaselineInfo(const Uuid& request, const std::optional<BaselineHeaderRead>& read) {
  if (baselineInfoRequestID != request) {
    return;
  }
  baselineInfoTask.reset();
  baselineInfoRequestID.reset();
  if (read && *read) {
    // A location without starting scans is a success here: the inner value is none, which clears
    // the date.
    baselineDate = **read;
    clearBaselineFailure(BaselineFailure::headerLoad);
    return;
  }
  baselineFailure = BaselineFailure::headerLoad;  // the date shown stays
  baselineFailureDismissed = false;
}

}  // namespace quorrel
