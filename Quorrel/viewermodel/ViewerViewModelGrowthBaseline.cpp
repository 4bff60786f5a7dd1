/*
 * Saves the shown tree as a starting scan, loads the stored one for growth comparison and keeps
 * its date and failure state. All three paths first need the volume key, which comes from the
 * root's identity; callers wait in a list until that has been read. File work runs through brokers
 * or the loader and answers on the main queue. Each answer carries a request ID or generation, and
 * one that no longer matches is dropped, so a late result cannot overwrite newer state. A finished
 * save updates the date and then rebuilds the loader, so the next load sees the new file.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewermodel/ViewerViewModel.h"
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
  // The list is taken in ascending order, so its last file is the newest. O_CLOEXEC keeps the
  // descriptor from being inherited by a program started while it is open.
  const int descriptor = ::open(files->back().c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::unexpected(DiagnosticsError{DiagnosticsErrorFamily::posix, errno});
  }
  char header[16];
  ssize_t count = 0;
  // A signal may interrupt the read before any byte arrives; that is retried, while other errors
  // end the loop.
  do {
    count = ::read(descriptor, header, sizeof header);
  } while (count < 0 && errno == EINTR);
  // Kept before close, which may set errno itself and hide why the read failed.
  const int readError = errno;
  // A close error is reported only if the read succeeded; otherwise the read error below is the
  // one that counts.
  if (::close(descriptor) != 0 && count >= 0) {
    return std::unexpected(DiagnosticsError{DiagnosticsErrorFamily::posix, errno});
  }
  if (count < 0) {
    return std::unexpected(DiagnosticsError{DiagnosticsErrorFamily::posix, readError});
  }
  // Only the bytes actually read are passed on, so a file shorter than 16 bytes does not expose
  // the uninitialised rest of the buffer to the decoder.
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

}  // namespace

// A store supplied through the services wins over the standard one. The result can still be empty,
// so callers check it.
std::optional<BaselineStore> ViewerViewModel::startingScanStore() const {
  return services_.baselineStore ? services_.baselineStore : BaselineStore::standard();
}

std::optional<std::string> ViewerViewModel::baselineVolumeKey() const {
  return baselineRootIdentity ? std::optional(baselineRootIdentity->locationKey()) : std::nullopt;
}

// Clearing the tab also forgets the published key, so the key does not outlive the tab it belonged
// to.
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
  const bool readOnly = services_.isReadOnlyMode ? services_.isReadOnlyMode() : isReadOnlyModeEnabled();
  if (!SettingsStore::automaticBaselineOnScanComplete(*services_.settings) || !canSaveStartingScan() || readOnly) {
    return;
  }
  // Without this check a repeated call for the same index version would write the same tree again.
  if (lastAutomaticallyBaselinedSnapshotVersion == *snapshotIndexVersion) {
    return;
  }
  // Recorded before the save runs: one attempt per version, whether it succeeds or not.
  lastAutomaticallyBaselinedSnapshotVersion = *snapshotIndexVersion;
  saveStartingScan();
}

void ViewerViewModel::saveStartingScan() {
  const bool readOnly = services_.isReadOnlyMode ? services_.isReadOnlyMode() : isReadOnlyModeEnabled();
  if (!canSaveStartingScan() || readOnly) {
    return;
  }
  // A new save replaces one still running. The new request ID set below makes the callbacks of the
  // older save return without touching the state.
  cancelBaselineTask(baselineWriteTask);
  // Only failures from saving are cleared here; a header load failure stays until the header is
  // read again.
  if (*baselineFailure == BaselineFailure::save || *baselineFailure == BaselineFailure::storageLimit) {
    baselineFailure = std::nullopt;
  }
  baselineWriteInProgress = true;
  const Uuid request = Uuid::random();
  baselineWriteRequestID = request;
  ViewerTask task;
  baselineWriteTask = task;
  // Shared by the early exits and the write's callback. It checks the request first, so a
  // superseded save cannot show its failure or clear the progress flag of the save that replaced
  // it.
  auto fail = [request](ViewerViewModel& model, const DiagnosticsError& error) {
    if (model.baselineWriteRequestID != request) {
      return;
    }
    model.services_.recordDiagnostic(DiagnosticsEvent::growthBaselineSaveFailed, error);
    model.baselineWriteTask.reset();
    model.baselineWriteRequestID.reset();
    model.baselineWriteInProgress = false;
    model.baselineFailure = BaselineFailure::save;
    model.baselineFailureDismissed = false;
  };
  // The tree is picked now, before the key is known. If resolving the key takes a while and
  // another tree is published meanwhile, the save still files the one that was shown when it was
  // asked for.
  resolveBaselineVolumeKey([request, task, fail, root = **snapshotRoot](ViewerViewModel& model,
                                                                        std::optional<std::string> key) {
    std::optional<BaselineStore> store = model.startingScanStore();
    // Finding the key may have taken a while, so the request is checked again before any work
    // starts.
    if (model.baselineWriteRequestID != request || task.isCancelled()) {
      return;
    }
    // Without a key, a store or a filesystem reader there is nowhere to file the scan; this is
    // reported as ENOENT, like a missing path.
    if (!key || !store || !model.viewerFilesystemReader) {
      fail(model, DiagnosticsError{DiagnosticsErrorFamily::posix, ENOENT});
      return;
    }
    // One timestamp serves the encoded header, the store's write and the date shown afterwards, so
    // the three agree.
    const Timestamp createdAt = model.services_.currentDate();
    // Encoding a large tree and writing it may take long; a stuck data folder answers at the deadline.
    auto write = [root, store = *store, key = *key, createdAt,
                  appVersion = model.services_.appVersion](const ScanIOControl&) {
      auto bytes = BaselineCodec::encode(root, key, createdAt, appVersion, FilesystemMetadataSnapshot::empty());
      if (!bytes) {
        return EFBIG;  // too deep or too wide for the format
      }
      auto written = store.write(*bytes, key, createdAt);
      return written ? 0 : written.error().errorNumber;
    };
    auto broker = std::make_shared<ScanIOBroker>(
        ScanIOPolicy::protectedTimeout(GrowthBaselineLoader::fileCallDeadlineSeconds), model.services_.clock);
    // The callback holds the broker, which exists for this one write, so it stays alive until the
    // callback has been released.
    broker->performThen(
        task.token(), std::move(write), model.services_.mainQueue,
        [self = model.weakRef(), broker, request, createdAt, fail](ScanIOResult<int> result) {
          auto owner = self.lock();
          if (!owner || owner->baselineWriteRequestID != request) {
            return;
          }
          // Two kinds of failure meet here: no answer from the broker, reported as ETIMEDOUT, and
          // an answer with a nonzero errno from the write itself.
          if (!result.hasValue() || result.value() != 0) {
            const int code = result.hasValue() ? result.value() : ETIMEDOUT;
            fail(*owner, DiagnosticsError{DiagnosticsErrorFamily::posix, code});
            return;
          }

          // The request is closed before the refresh and the notification, so whatever they set
          // off finds the save already finished.
          owner->baselineWriteTask.reset();
          owner->baselineWriteRequestID.reset();
          owner->baselineWriteInProgress = false;
          owner->baselineDate = createdAt;
          ++owner->completedBaselineWriteCount;
          owner->refreshGrowthBaseline();
          owner->showToast(ToastContent::plain(std::string(startingScanSavedText)));
          // Our own origin: this model's observer ignores the change it made.
          BaselineStore::postHistoryChanged(owner->growthBaselineNotificationOriginID, owner->services_.notifications);
        });
  });
}

// Reads the identity at most once at a time: a known identity or a running read makes this return
// at once, and callers queued meanwhile are served by the read in progress.
void ViewerViewModel::refreshBaselineRootIdentity() {
  if (baselineRootIdentity || baselineRootIdentityTask) {
    return;
  }
  if (!viewerFilesystemReader) {
    // The list is emptied before the waiters run. A waiter that queues another one then adds to
    // the new list and does not disturb the loop.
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
        // A failed read leaves the identity unset, so the waiters below get no key. As the task
        // has been cleared too, the next request starts a new read.
        if (result.hasValue() && result.value()) {
          model->baselineRootIdentity = result.value();
        }
        for (auto& waiter : std::exchange(model->baselineVolumeKeyWaiters_, {})) {
          waiter(*model, model->baselineVolumeKey());
        }
      });
}

// Hands over the key at once if the identity is known, or when it arrives. The callback can
// therefore run before this method returns, and callers must set their request IDs and tasks
// first, as the save and the header read do.
void ViewerViewModel::resolveBaselineVolumeKey(
    std::function<void(ViewerViewModel&, std::optional<std::string>)> then) {
  if (baselineRootIdentity) {
    then(*this, baselineVolumeKey());
    return;
  }
  baselineVolumeKeyWaiters_.push_back(std::move(then));
  refreshBaselineRootIdentity();
}

// Back to the state without a loader. Raising the generation disowns loads still running, so their
// callbacks neither publish a result nor lower the in-flight count, which starts again at 0.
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
  // The folder is normalised so that two spellings of one path, such as a/./b and a/b, count as
  // the same loader and do not force a new one.
  growthBaselineLoaderIdentity =
      GrowthBaselineLoaderIdentity{std::filesystem::path(store.baseDirectory()).lexically_normal().string(), volumeKey};
}

// The done callback is not certain to run: it is skipped when no key or store is found, and when
// the loader has been replaced before the result arrives.
void ViewerViewModel::loadGrowthBaseline(std::function<void(const GrowthBaselineLoader::LoadResult&)> done) {
  resolveBaselineVolumeKey([done = std::move(done)](ViewerViewModel& model, std::optional<std::string> key) {
    std::optional<BaselineStore> store = model.startingScanStore();
    if (!key || !store) {
      return;  // no location key without the root's identity: nothing changes
    }
    const GrowthBaselineLoaderIdentity identity{
        std::filesystem::path(store->baseDirectory()).lexically_normal().string(), *key};
    // The loader is kept as long as folder and volume key stay the same. The generation is read
    // after this point because installing a loader raises it.
    if (!model.growthBaselineLoader || model.growthBaselineLoaderIdentity != identity) {
      model.installGrowthBaselineLoader(*store, *key);
    }
    const std::uint64_t generation = model.growthBaselineLoaderGeneration;
    // Only the first of several overlapping loads remembers the availability from before. A second
    // one would remember the loading state and bring that back on cancellation.
    if (model.growthBaselineLoadsInFlight == 0) {
      model.growthBaselinePreflightAvailability = *model.growthBaselineAvailability;
    }
    ++model.growthBaselineLoadsInFlight;
    model.growthBaselineAvailability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::loading);
    model.growthBaselineRootIdentityValue = std::nullopt;
    model.growthBaselineLoader->load(
        {}, model.services_.mainQueue,
        [self = model.weakRef(), generation, done](GrowthBaselineLoader::LoadResult result) {
          auto owner = self.lock();
          if (!owner || owner->growthBaselineLoaderGeneration != generation) {
            return;  // outlived a replaced loader, a refresh or stop()
          }
          owner->landGrowthBaselineLoad(generation, result);
          if (done) {
            done(result);
          }
        });
  });
}

// Applies one load's result when several may overlap. A success, with or without a baseline, is
// published at once, while a failure or cancellation changes the availability only if this was the
// sole load left. With two running, the first one failing leaves the state at loading and the
// second decides.
void ViewerViewModel::landGrowthBaselineLoad(std::uint64_t generation, const GrowthBaselineLoader::LoadResult& result) {
  using State = GrowthBaselineAvailability::State;
  const bool onlyLoad = growthBaselineLoadsInFlight == 1;
  if (result) {
    // The load succeeded; an empty inner value means that the location has no starting scan, which
    // also clears the date.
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
    // The settled pair holds the last finished outcome and is left alone while a load is running
    // or when one is cancelled.
    growthBaselineSettledAvailability = *growthBaselineAvailability;
    growthBaselineSettledRootIdentityValue = *growthBaselineRootIdentityValue;
  } else if (result.error().code() == GrowthBaselineLoadErrorCode::cancelled) {
    // A cancellation says nothing about the baseline, so the availability from before the load
    // returns, provided that nothing else has replaced the loading state.
    if (onlyLoad && growthBaselineAvailability->state == State::loading) {
      growthBaselineAvailability = growthBaselinePreflightAvailability.value_or(GrowthBaselineAvailability{});
    }
  } else if (onlyLoad) {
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
  if (origin == growthBaselineNotificationOriginID) {
    return;  // this model's own save
  }
  refreshGrowthBaseline();
  refreshBaselineInfo();
}

// Forgets what was derived from the old baseline, then replaces the loader, clears the tab and
// asks for new work, in that order, so the warmup does not meet the old loader.
void ViewerViewModel::refreshGrowthBaseline() {
  requestBookkeeping.lastDeltaTreemapBaselineRevisionID.reset();
  growthBaselineDidChange();
  cancelBaselineTask(growthBaselineRequestTask);
  growthBaselineLoadsInFlight = 0;
  growthBaselinePreflightAvailability.reset();
  growthPipeline.cancel();
  // Without a known identity there is no key to install a loader for. The old one is just dropped,
  // and loadGrowthBaseline installs the next when the key has been found.
  std::optional<BaselineStore> store = baselineRootIdentity ? startingScanStore() : std::nullopt;
  if (store) {
    installGrowthBaselineLoader(*store, *baselineVolumeKey());
  } else {
    resetGrowthBaselineLoader();
  }
  setGrowthTab(std::nullopt);
  if (requests_) {
    // A visible growth view is warmed with interactive priority before the general warmup is
    // scheduled.
    if (*activeVisualization == VisualizationKind::growth) {
      requests_->warmVisualization(*this, TreemapRequestPriority::interactive);
    }
    requests_->scheduleVisualizationWarmup(*this);
  }
}

// Reads the newest starting scan's date from its header alone, without loading the tree. The
// request ID is set before the key is resolved, because that callback may run immediately.
void ViewerViewModel::refreshBaselineInfo() {
  const Uuid request = Uuid::random();
  baselineInfoRequestID = request;
  if (*baselineFailure == BaselineFailure::headerLoad) {
    baselineFailure = std::nullopt;
  }
  baselineFailureDismissed = false;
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
        [store = *store, key = *key, record = model.services_.recordDiagnostic](const ScanIOControl&) {
          BaselineHeaderRead read = readNewestBaselineHeader(store, key);
          if (!read) {
            // Recorded where the read happens, so the error is logged even if the model is gone or
            // a newer request has taken over by then.
            record(DiagnosticsEvent::growthBaselineHeaderLoadFailed, read.error());
          }
          return read;
        },
        model.services_.mainQueue, [self = model.weakRef(), request](ScanIOResult<BaselineHeaderRead> result) {
          if (auto owner = self.lock()) {
            // No answer, for example after the deadline, is passed on as an empty value and ends
            // as a header load failure.
            owner->finishBaselineInfo(request, result.hasValue() ? std::optional(result.value()) : std::nullopt);
          }
        });
  });
}

// The argument has three layers: whether an answer came, whether the read succeeded, and whether a
// starting scan exists.
void ViewerViewModel::finishBaselineInfo(const Uuid& request, const std::optional<BaselineHeaderRead>& read) {
  if (baselineInfoRequestID != request) {
    return;
  }
  baselineInfoTask.reset();
  baselineInfoRequestID.reset();
  if (read && *read) {
    // A successful read without a starting scan clears the date and is not a failure.
    baselineDate = **read;
    if (*baselineFailure == BaselineFailure::headerLoad) {
      baselineFailure = std::nullopt;
      baselineFailureDismissed = false;
    }
    return;
  }
  baselineFailure = BaselineFailure::headerLoad;  // the date shown stays
  baselineFailureDismissed = false;
}

}  // namespace quorrel
