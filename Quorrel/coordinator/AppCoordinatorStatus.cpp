/*
 * Keeps the handle of each scanned root in step with its actor and answers status questions from
 * those handles. An actor's notification goes to presentationUpdate, which fetches a snapshot if
 * the status may have changed; the snapshot then updates the timeline, the crash-loop record, the
 * handle and the viewer. Explicit refreshes and aborts skip the notifications and write through
 * updateHandleStatus directly. Replies come later on the main queue, so each is matched to its
 * actor and dropped if the root has since got another. The revision numbers and fetch flags of a
 * PresentationTask keep the fetching in order.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// A completed scan is `watching` or `snapshot` depending on liveness alone; the other states
// ignore `isLive`. The return after the switch catches a value outside the enumeration.
VolumeActorHandleStatus lifecycleStatus(VolumeScanState scanState, bool isLive) {
  switch (scanState) {
    case VolumeScanState::idle: return VolumeActorHandleStatus::idle;
    case VolumeScanState::scanning: return VolumeActorHandleStatus::scanning;
    case VolumeScanState::aborted: return VolumeActorHandleStatus::aborted;
    case VolumeScanState::complete:
      return isLive ? VolumeActorHandleStatus::watching : VolumeActorHandleStatus::snapshot;
  }
  return VolumeActorHandleStatus::disconnected;
}

// A handle is disconnected only once its actor reported a status, which the handle keeps; one
// that never reported is idle.
VolumeScanState scanStateOf(VolumeActorHandleStatus status) {
  switch (status) {
    case VolumeActorHandleStatus::idle:
    case VolumeActorHandleStatus::disconnected: return VolumeScanState::idle;
    case VolumeActorHandleStatus::scanning: return VolumeScanState::scanning;
    case VolumeActorHandleStatus::watching:
    case VolumeActorHandleStatus::snapshot: return VolumeScanState::complete;
    case VolumeActorHandleStatus::aborted: return VolumeScanState::aborted;
  }
  return VolumeScanState::idle;
}

}  // namespace

// Both the root and the actor must match, otherwise a late reply from a replaced actor would
// overwrite the state of its successor. Missing diagnostics mean "not asked for" and leave the
// last ones in place.
void AppCoordinator::updateHandleStatus(const VolumeActorScanStatus& status, const std::string& rootURL,
                                        const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                        const std::optional<VolumePipelineDiagnostics>& diagnostics) {
  const auto found = handles_.find(rootURL);
  if (found == handles_.end() || found->second.actor != actor) {
    return;
  }
  const bool isActive = status.isActive();
  // An active scan changes the tree under this path, so duplicate jobs on it are cancelled before
  // the new status is shown.
  if (isActive) {
    duplicateAnalysis_->cancelJobs(status.rootPath);
  }
  VolumeActorHandle& handle = found->second;
  const bool isLive = status.tier == VolumeTier::liveLocal;
  if (isLive) {
    handle.tier = VolumeTier::liveLocal;
    handle.watchState = QuorrelCLIWatchState::watching;
  } else {
    handle.tier = VolumeTier::snapshot;
    // `disabled` was set on purpose by markHandleStatus and outlasts a degradation; a live status
    // is what turns it back to `watching` here.
    if (status.degradationReason && handle.watchState != QuorrelCLIWatchState::disabled) {
      handle.watchState = QuorrelCLIWatchState::degraded;
    }
  }
  handle.status = lifecycleStatus(status.scanState, isLive);
  // A degradation explains more than incomplete coverage and comes first. With neither, the old
  // reason is cleared so that it does not outlive its cause.
  if (status.degradationReason) {
    handle.statusReason = status.degradationReason;
  } else if (status.coverage) {
    handle.statusReason = status.coverage->failureReason();
  } else {
    handle.statusReason.reset();
  }
  // Progress belongs to a running scan; dropping it in other states keeps a finished root from
  // showing an old percentage.
  handle.progress = handle.status == VolumeActorHandleStatus::scanning ? status.progress : std::nullopt;
  handle.scanActivity = status.scanActivity;
  handle.lastScanStatus = status;
  if (diagnostics) {
    handle.lastPipelineDiagnostics = diagnostics;
  }
  registerScanWork(rootURL, isActive);
  // A newly completed scan is what can push the number of kept scans over the limit. `handle` is
  // not used after this call, which may change the handles.
  if (status.scanState == VolumeScanState::complete) {
    enforceRetainedScanLimit();
  }
  handlesChanged_.emit();
}

// Applies one snapshot to everything that shows or records this actor's status. An actor without a
// handle is ignored, so nothing is recorded for a runtime that was already released.
void AppCoordinator::applyStatusPresentationSnapshot(const VolumeStatusPresentationSnapshot& snapshot,
                                                     const std::shared_ptr<CoordinatedVolumeActor>& actor) {
  const auto found = std::ranges::find_if(handles_, [&](const auto& entry) { return entry.second.actor == actor; });
  if (found == handles_.end()) {
    return;
  }
  // A copy, since a reference to the map's key would dangle if the entry were removed during the
  // calls below.
  const std::string rootURL = found->first;
  memoryTimeline_.recordScanStatus(actor, snapshot.scanGeneration, snapshot.scanStatus, snapshot.isAvailable);
  crashLoopAttempts_.observeScanCrashLoopStatus(snapshot.scanStatus, snapshot.scanGeneration, snapshot.isAvailable, rootURL, actor);
  updateHandleStatus(snapshot.scanStatus, rootURL, actor, snapshot.pipelineDiagnostics);
  // The viewer is checked separately from the handle, because it may still show an earlier actor
  // of the same root.
  if (const auto viewer = viewerWindows_.viewer(rootURL); viewer && viewer->volumeActor() == actor) {
    viewer->applyActorStatus(snapshot.scanStatus);
    viewer->setPipelineDiagnostics(snapshot.pipelineDiagnostics);
  }
  // Has to follow updateHandleStatus, which would otherwise replace `disconnected` with the state
  // of the last scan. The handle is looked up anew because the calls in between may have removed
  // it. lastScanStatus stays as it was.
  if (!snapshot.isAvailable && isActor(rootURL, actor)) {
    VolumeActorHandle& handle = handles_.at(rootURL);
    handle.status = VolumeActorHandleStatus::disconnected;
    handle.statusReason = snapshot.unavailableReason.value_or(std::string(monitoringStoppedReason));
    handle.progress.reset();
    handle.scanActivity.reset();
    handlesChanged_.emit();
  }
}

void AppCoordinator::installFullRescanSink(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                           const std::string& rootURL) {
  actor->setFullRescanScheduledSink([weak = weak_from_this(), &queue = mainQueue(), rootURL](std::int64_t count) {
    // The count is carried over to the main queue, where the handles live. By the time it runs the
    // root may be gone, and the count is then dropped. The queue is captured by reference and must
    // outlive the sink.
    queue.post([weak, rootURL, count] {
      const auto self = weak.lock();
      if (!self || self->isShuttingDown_) {
        return;
      }
      if (const auto handle = self->handles_.find(rootURL); handle != self->handles_.end()) {
        self->watchFatigue_.recordWatchFullRescanCount(count, rootURL, handle->second.info.name);
      }
    });
  });
}

void AppCoordinator::startHandlePresentationTask(const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                                 const std::string& rootURL) {
  if (const auto old = handlePresentationTasks_.find(rootURL); old != handlePresentationTasks_.end()) {
    // The old task is stopped before it is replaced, so its pending callbacks see the stop and two
    // tasks never feed the same root.
    old->second->stop.request_stop();
  }
  auto task = std::make_shared<PresentationTask>();
  handlePresentationTasks_.insert_or_assign(rootURL, task);
  const std::weak_ptr<AppCoordinator> weak = weak_from_this();
  // Following begins before the actor starts, so that no change falls between the start and the
  // first fetch.
  actor->followPresentationUpdates(
      task->stop.get_token(), mainQueue(),
      [weak, task, actor](VolumeUpdateNotification update) {
        if (const auto self = weak.lock()) {
          self->presentationUpdate(task, actor, update);
        }
      },
      [task] { finishPresentationTask(task); });
  actor->start(mainQueue(), [weak, task, actor] {
    const auto self = weak.lock();
    if (self && !task->stop.stop_requested()) {
      self->fetchPresentationSnapshot(task, actor);
    }
  });
}

// Decides whether an update is worth a fetch. After revision 5 with status revision 3, an update
// 6/3 just moves lastRevision to 6, 7/4 fetches, and a late 5/3 is dropped. An update that reports
// the actor unavailable fetches even with an unchanged status revision.
void AppCoordinator::presentationUpdate(const std::shared_ptr<PresentationTask>& task,
                                        const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                        const VolumeUpdateNotification& update) {
  if (task->stop.stop_requested() || update.revision <= task->lastRevision) {
    return;
  }
  if (task->lastStatusRevision >= update.statusRevision && update.isAvailable) {
    task->lastRevision = update.revision;
    return;
  }
  fetchPresentationSnapshot(task, actor);
}

void AppCoordinator::fetchPresentationSnapshot(const std::shared_ptr<PresentationTask>& task,
                                               const std::shared_ptr<CoordinatedVolumeActor>& actor) {
  // One fetch at a time; a notification arriving meanwhile asks for one more afterwards.
  if (task->fetching) {
    task->fetchAgain = true;
    return;
  }
  task->fetching = true;
  actor->statusPresentationSnapshot(
      mainQueue(), [weak = weak_from_this(), task, actor](VolumeStatusPresentationSnapshot snapshot) {
        // Cleared before the checks, so that an early return does not leave the task marked as
        // fetching.
        task->fetching = false;
        const auto self = weak.lock();
        if (!self || task->stop.stop_requested()) {
          return;
        }
        self->applyStatusPresentationSnapshot(snapshot, actor);
        // The larger value is kept, since an update handled during the fetch may already have
        // moved lastRevision past this snapshot.
        task->lastRevision = std::max(task->lastRevision, snapshot.revision);
        task->lastStatusRevision = std::max(task->lastStatusRevision, snapshot.statusRevision);
        // The flag is cleared before the next fetch starts. Three updates during one fetch thus
        // lead to one more fetch, not three.
        if (std::exchange(task->fetchAgain, false)) {
          self->fetchPresentationSnapshot(task, actor);
        }
      });
}

void AppCoordinator::finishPresentationTask(const std::shared_ptr<PresentationTask>& task) {
  task->finished = true;
  // The list is emptied before the waiters run, so each is called once and one that adds another
  // waiter does not disturb the loop.
  for (Done& waiter : std::exchange(task->finishWaiters, {})) {
    waiter();
  }
}

// `done` is passed on or called on each path, also when the coordinator goes away during the wait,
// so a caller may wait for it.
void AppCoordinator::refreshHandleStatuses(Done done) {
  if (requiresAuthorizedRoots()) {
    // Grants first, so that a runtime whose grant went away is released rather than refreshed.
    refreshAuthorizedRootsAndWait([weak = weak_from_this(), done = std::move(done)]() mutable {
      if (const auto self = weak.lock()) {
        self->refreshKnownHandleStatuses(std::move(done));
      } else {
        done();
      }
    });
    return;
  }
  refreshKnownHandleStatuses(std::move(done));
}

void AppCoordinator::refreshKnownHandleStatuses(Done done) {
  // A copy of the list, because handles may come and go while the walk waits for replies. A root
  // removed meanwhile is still asked, but updateHandleStatus ignores its answer.
  std::vector<std::pair<std::string, std::shared_ptr<CoordinatedVolumeActor>>> pairs;
  for (const auto& [rootURL, handle] : handles_) {
    pairs.emplace_back(rootURL, handle.actor);
  }
  // One root after the other, never in parallel.
  struct Walk {
    std::weak_ptr<AppCoordinator> coordinator;
    std::vector<std::pair<std::string, std::shared_ptr<CoordinatedVolumeActor>>> pairs;
    std::size_t next = 0;
    Done done;
    static void step(const std::shared_ptr<Walk>& walk) {
      const auto self = walk->coordinator.lock();
      // With no handles, 0 equals 0 and `done` runs at once, before refreshKnownHandleStatuses
      // returns.
      if (!self || walk->next == walk->pairs.size()) {
        walk->done();
        return;
      }
      auto [rootURL, actor] = walk->pairs[walk->next++];
      actor->scanStatus(self->mainQueue(), [walk, rootURL, actor](VolumeActorScanStatus status) {
        // During shutdown the statuses are no longer applied, but the walk goes on to its end so
        // that `done` still runs.
        if (const auto current = walk->coordinator.lock(); current && !current->isShuttingDown_) {
          current->updateHandleStatus(status, rootURL, actor, std::nullopt);
        }
        step(walk);
      });
    }
  };
  Walk::step(std::make_shared<Walk>(Walk{weak_from_this(), std::move(pairs), 0, std::move(done)}));
}

// Records that the root is not watched. Without a reason the earlier one stays, and the lifecycle
// status is left to the actor's reports.
void AppCoordinator::markHandleStatus(const std::string& rootURL, const std::optional<std::string>& reason) {
  const auto found = handles_.find(rootURL);
  if (found == handles_.end()) {
    return;
  }
  VolumeActorHandle& handle = found->second;
  handle.tier = VolumeTier::snapshot;
  handle.watchState = QuorrelCLIWatchState::disabled;
  if (reason) {
    handle.statusReason = reason;
  }
  registerScanWork(rootURL, handle.isActive());
  handlesChanged_.emit();
}

// Replies after the handle and viewer have taken the status that follows the abort, so the caller
// finds them up to date. The outcome is the actor's own and is passed on even if the coordinator
// is gone by then.
void AppCoordinator::abortScan(const std::string& rootURL,
                               CoordinatedVolumeActor::Reply<CoordinatedVolumeActor::ScanAbortOutcome> reply) {
  const std::shared_ptr<CoordinatedVolumeActor> actor = volumeActor(rootURL);
  if (!actor) {
    // Posted rather than called, so that `reply` does not run inside abortScan in this case.
    mainQueue().post([reply = std::move(reply)]() mutable { reply(CoordinatedVolumeActor::ScanAbortOutcome::notActive); });
    return;
  }
  actor->requestScanAbort(mainQueue(), [weak = weak_from_this(), rootURL, actor,
                                        reply = std::move(reply)](CoordinatedVolumeActor::ScanAbortOutcome outcome) mutable {
    const auto self = weak.lock();
    if (!self) {
      reply(outcome);
      return;
    }
    actor->statusPresentationSnapshot(
        self->mainQueue(), [weak, rootURL, actor, outcome, reply = std::move(reply)](
                               VolumeStatusPresentationSnapshot snapshot) mutable {
          if (const auto current = weak.lock(); current && !current->isShuttingDown_) {
            current->updateHandleStatus(snapshot.scanStatus, rootURL, actor, snapshot.pipelineDiagnostics);
            // The partial tree stays in the viewer of that very actor.
            if (const auto viewer = current->viewerWindows_.viewer(rootURL); viewer && viewer->volumeActor() == actor) {
              viewer->applyActorStatus(snapshot.scanStatus);
              viewer->setPipelineDiagnostics(snapshot.pipelineDiagnostics);
            }
          }
          reply(outcome);
        });
  });
}

// The handle comes first, as it follows the actor; a viewer without a handle still supplies the
// state it shows. Neither means the root has no scan state.
std::optional<MenuBarTargetScanState> AppCoordinator::menuBarTargetScanState(const std::string& rootURL) const {
  if (const auto found = handles_.find(rootURL); found != handles_.end()) {
    return MenuBarTargetScanState{found->second.status, found->second.progress, found->second.scanActivity};
  }
  if (const auto viewer = viewerWindows_.viewer(rootURL)) {
    const CoordinatedViewerScanState state = viewer->scanState();
    return MenuBarTargetScanState::fromViewer(state.recoveryActivity, state.recoveryProgress, state.phase,
                                              state.scanProgress, state.isSnapshotTier);
  }
  return std::nullopt;
}

std::optional<PrimaryVisualizationCompleteness> AppCoordinator::viewerPrimaryCompleteness(
    const std::string& rootURL) const {
  const auto viewer = viewerWindows_.viewers().find(rootURL);
  return viewer == viewerWindows_.viewers().end() ? std::nullopt : viewer->second->primaryCompleteness();
}

// Available volumes keep their order; other roots known from handles or viewers follow, sorted by
// name. With / available, a handle for /b named beta and viewers for /b and /a, the latter named
// Alpha, the result is /, /a, /b.
std::vector<VolumeInfo> AppCoordinator::scanSourceVolumes() const {
  std::vector<VolumeInfo> volumes;
  std::set<std::string> seen;
  for (const VolumeInfo& volume : availableVolumes_) {
    if (seen.insert(volume.rootURL).second) {
      volumes.push_back(volume);
    }
  }
  std::vector<VolumeInfo> others;
  for (const auto& [rootURL, handle] : handles_) {
    // `seen` is only read in these two loops, so a root with both a handle and a viewer enters
    // `others` twice; the last loop keeps the first after sorting.
    if (!seen.contains(handle.info.rootURL)) {
      others.push_back(handle.info);
    }
  }
  for (const auto& [rootURL, volume] : viewerRecords_.targets()) {
    if (!seen.contains(volume.rootURL)) {
      others.push_back(volume);
    }
  }
  // Names that differ just in case tie and fall back to the root, which keeps the order steady
  // between calls. For equal entries the stable sort leaves the handle's info ahead of the
  // viewer's.
  std::ranges::stable_sort(others, [](const VolumeInfo& left, const VolumeInfo& right) {
    const std::weak_ordering order = compareText(left.name, right.name, CaseSensitivity::insensitive);
    return order != 0 ? order < 0 : left.rootURL < right.rootURL;
  });
  for (VolumeInfo& volume : others) {
    if (seen.insert(volume.rootURL).second) {
      volumes.push_back(std::move(volume));
    }
  }
  return volumes;
}

// The actor's last report is preferred. Before the first one, a status is put together from the
// handle, whose actor must not be null because its published version is read.
VolumeActorScanStatus AppCoordinator::handleScanStatusSummary(const VolumeActorHandle& handle) const {
  if (handle.lastScanStatus) {
    return *handle.lastScanStatus;
  }
  const VolumeScanState state = scanStateOf(handle.status);
  return VolumeActorScanStatus::make(handle.info.rootURL, handle.tier, state, state, handle.scanActivity, {}, {},
                                     handle.statusReason, handle.actor->publishedVersion(), handle.progress,
                                     std::nullopt);
}

}  // namespace quorrel
