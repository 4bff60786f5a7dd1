/*
 * Connects the app's coordinators from one set of services and runs their start and their orderly
 * end. Construction only wires callbacks; starting installs the observers and begins the loop that
 * receives mounted-volume lists. Shutting down is a chain: running work is cancelled, cancelled
 * presentation tasks are awaited, the volume actors are shut down one after another, and only then
 * are windows closed and records cleared. The caller's completion travels through that whole
 * chain.
 */
#include "Quorrel/coordinator/AppCoordinator.h"

#include <algorithm>
#include <utility>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

// Instances must be owned by a shared pointer, as here: the callbacks installed later use
// weak_from_this(), which would otherwise be empty and turn them into no-ops.
std::shared_ptr<AppCoordinator> AppCoordinator::make(AppCoordinatorServices services) {
  return std::shared_ptr<AppCoordinator>(new AppCoordinator(std::move(services)));
}

// The other members are built from the services, which must therefore be initialised first; the
// order of declaration in the class decides that, not the order of this list. The callbacks given
// to members capture the coordinator bare, so they must not be called once it is gone.
AppCoordinator::AppCoordinator(AppCoordinatorServices services)
    : services_(std::move(services)),
      grants_(services_.authorizedRootStore),
      softwareUpdates_(SoftwareUpdateSurface::make(services_.distributionMode, services_.bundle, services_.defaults,
                                                   updateInstallSafetyGate_, services_.isRecoverySession)),
      memoryTimeline_(services_),
      duplicateAnalysis_(services_.duplicateAnalysis
                             ? services_.duplicateAnalysis
                             : DuplicateAnalysisCoordinator::make(*services_.mainQueue, *services_.clock)),
      viewerWindows_({.keyWindow = services_.keyWindow,
                      .separateWindowPerVolume = [this] { return separateWindowPerVolume(); },
                      .viewerWindowDidClose = [this](const std::string& rootURL) { viewerWindowDidClose(rootURL); }}),
      duplicateWindows_({.makeWindow = services_.makeDuplicateAnalysisWindow,
                         .viewerViewModel =
                             [this](const std::string& rootPath) { return viewerWindows_.viewerViewModel(rootPath); },
                         .isShuttingDown = [this] { return isShuttingDown_; }}),
      crashLoopAttempts_({.controller = services_.crashLoop.controller,
                          .warning = services_.crashLoop.warning,
                          .notifications = *services_.notifications,
                          .mainQueue = *services_.mainQueue,
                          .isShuttingDown = [this] { return isShuttingDown_; },
                          .locate =
                              [this](const std::shared_ptr<CoordinatedVolumeActor>& actor,
                                     const std::optional<std::string>& rootURL) {
                                return scanCrashLoopVolumeInfo(actor, rootURL);
                              }}),
      watchFatigue_({.clock = *services_.clock,
                     .isWarningEnabled = [defaults = services_.defaults] {
                       return SettingsStore::watchFatigueWarningEnabled(*defaults);
                     },
                     .notifier = services_.watchFatigueNotifier,
                     .isWatching =
                         [this](const std::string& rootURL) {
                           // A root without a handle counts as not watched.
                           const auto handle = handles_.find(rootURL);
                           return handle != handles_.end() &&
                                  handle->second.watchState == QuorrelCLIWatchState::watching;
                         },
                     .changed = [this] { scanSourcesChanged_.emit(); }}),
      accessWaitTracker_(*services_.clock) {}

// Covers a coordinator dropped without shutDown(), which empties both members, so after it neither
// branch runs.
AppCoordinator::~AppCoordinator() {
  if (stopWakeObservation_) {
    stopWakeObservation_();
  }
  if (mountStream_) {
    mountStream_->cancel();
  }
}

void AppCoordinator::start() {
  // A second call must not install the observers or open the crash loop session and the mount
  // stream again.
  if (isStarted_) {
    return;
  }
  isStarted_ = true;
  // A running analysis holds an update's relaunch, and a scan kept only for it may go once it stops.
  duplicateAnalysis_->setActivityObserver([weak = weak_from_this()](const std::string& rootKey, bool isActive) {
    // The analysis coordinator can be supplied by the services and outlive this object, so the
    // observer holds it weakly.
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (isActive) {
      self->updateInstallSafetyGate_.beginWork(UpdateInstallSafetyGate::Activity::duplicateAnalysis, rootKey);
    } else {
      self->updateInstallSafetyGate_.endWork(UpdateInstallSafetyGate::Activity::duplicateAnalysis, rootKey);
      // Posted rather than called, so the observer has returned to the analysis coordinator before
      // retained scans are looked at.
      self->mainQueue().post([weak] {
        if (const auto current = weak.lock()) {
          current->enforceRetainedScanLimit();
        }
      });
    }
  });
  duplicateAnalysis_->setAnalyticsSink([observe = services_.recordDuplicateAnalysisAnalytics,
                                        controller = services_.analyticsController](const AnalyticsEvent& event) {
    if (observe) {
      observe(event);
    }
    // The sink does not depend on the coordinator. A controller that has gone gets no event, while
    // the observer above still does.
    if (const auto alive = controller.lock()) {
      alive->record(event, [] {});
    }
  });
  crashLoopAttempts_.startScanCrashLoopSession();
  refreshAuthorizedRoots();
  applyMemoryTimelineSetting();
  memoryTimeline_.installMemoryTimelineSettingsObserver([weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      self->applyMemoryTimelineSetting();
    }
  });
  viewerWindows_.installViewerWindowModeObserver(*services_.notifications, mainQueue(), [weak = weak_from_this()] {
    if (const auto self = weak.lock(); self && !self->isShuttingDown_) {
      self->applyViewerWindowMode();
    }
  });
  installScanMemoryGovernor();
  if (services_.wakeSource) {
    // The callback only posts, so waking is handled on the main queue wherever the source calls
    // from. The returned function ends the observation and is kept for shutDown() or the
    // destructor.
    stopWakeObservation_ = services_.wakeSource([weak = weak_from_this(), &queue = mainQueue()] {
      queue.post([weak] {
        if (const auto self = weak.lock()) {
          self->handleDidWake();
        }
      });
    });
  }
  watchMountedVolumes();
}

void AppCoordinator::watchMountedVolumes() {
  if (!services_.mountedVolumes) {
    return;
  }
  // Stored before the first receive, because the receiver ignores lists from a stream that is not
  // the current one.
  mountStream_ = services_.mountedVolumes->volumeUpdates(false);
  receiveMountedVolumes(mountStream_);
}

// Each receive takes one list, and the next is requested only after that list is applied, so lists
// are handled one at a time.
void AppCoordinator::receiveMountedVolumes(std::shared_ptr<MountedVolumes::VolumeListStream> stream) {
  stream->receiveAsync(mainQueue(), [weak = weak_from_this(), stream](std::optional<std::vector<VolumeInfo>> volumes) {
    const auto self = weak.lock();
    // Returning here also ends the loop, as no further receive is requested: on a missing list,
    // during shutdown, or when another stream has taken this one's place.
    if (!self || !volumes || self->isShuttingDown_ || self->mountStream_ != stream) {
      return;
    }
    self->applyMountedVolumes(std::move(*volumes));
    self->receiveMountedVolumes(stream);
  });
}

void AppCoordinator::applyMountedVolumes(std::vector<VolumeInfo> volumes) {
  // Stored first, so the two handlers work on the new list; the signal comes last, so its
  // receivers see the state after both.
  availableVolumes_ = std::move(volumes);
  handleReplacedMounts(availableVolumes_);
  handleEjectedVolumes(availableVolumes_);
  scanSourcesChanged_.emit();
}

void AppCoordinator::shutDown(Done done) {
  // Set before anything is cancelled, because callbacks that run during the teardown test it.
  isShuttingDown_ = true;
  // Scans still open from here on were stopped on purpose: no evidence against their locations.
  crashLoopAttempts_.recordScanCrashLoopTerminationIntent();
  grants_.cancel();
  ++scanTargetResolutionGeneration_;
  if (scanTargetResolution_) {
    scanTargetResolution_->request_stop();
    scanTargetResolution_.reset();
  }
  duplicateAnalysis_->cancelRunningJobs();
  duplicateWindows_.closeDuplicateAnalysisWindows();
  memoryTimeline_.controller().setCollectionEnabled(false, {});
  memoryTimeline_.closeMemoryTimelineWindow();
  stopScanMemoryGovernor();
  if (mountStream_) {
    mountStream_->cancel();
    mountStream_.reset();
  }
  // Keeps the tasks alive after the map is cleared, so that their end can be awaited below.
  std::vector<std::shared_ptr<PresentationTask>> cancelled;
  for (auto& [rootURL, task] : handlePresentationTasks_) {
    task->stop.request_stop();
    cancelled.push_back(task);
  }
  handlePresentationTasks_.clear();
  if (stopWakeObservation_) {
    // Empties the member as it calls the function, so the destructor cannot call it again.
    std::exchange(stopWakeObservation_, nullptr)();
  }
  if (services_.mountedVolumes) {
    services_.mountedVolumes->stopMonitoring();
  }
  // Waits for each cancelled presentation task in turn, then shuts the actors down one by one.
  auto pending = std::make_shared<std::size_t>(cancelled.size() + 1);
  auto afterTasks = std::make_shared<Done>([weak = weak_from_this(), done = std::move(done)]() mutable {
    const auto self = weak.lock();
    // The completion still runs when the coordinator has gone, so the caller is not left waiting.
    if (!self) {
      done();
      return;
    }
    // A file operation still holding a viewer's context gets no lease from here on.
    self->viewerRecords_.invalidateAccessContexts();
    std::vector<std::shared_ptr<CoordinatedVolumeActor>> actors;
    for (const auto& [rootURL, handle] : self->handles_) {
      // Several roots, or a handle and a viewer, can share one actor; each is listed once so that
      // it is shut down once.
      if (std::ranges::find(actors, handle.actor) == actors.end()) {
        actors.push_back(handle.actor);
      }
    }
    for (const auto& [rootURL, viewer] : self->viewerWindows_.viewers()) {
      const std::shared_ptr<CoordinatedVolumeActor> actor = viewer->volumeActor();
      if (actor && std::ranges::find(actors, actor) == actors.end()) {
        actors.push_back(actor);
      }
    }
    self->shutDownActors(std::move(actors), 0, std::move(done));
  });
  auto taskFinished = [pending, afterTasks] {
    if (--*pending == 0) {
      (*afterTasks)();
    }
  };
  for (const auto& task : cancelled) {
    if (task->finished) {
      taskFinished();
    } else {
      task->finishWaiters.push_back(taskFinished);
    }
  }
  // Gives back the extra count the counter started with. It keeps the continuation from running
  // while waiters are still being added, and makes it run when there are no tasks. With two tasks,
  // one already finished, the count goes from 3 to 2 in the loop, to 1 here, and to 0 when the
  // other finishes.
  taskFinished();
}

void AppCoordinator::shutDownActors(std::vector<std::shared_ptr<CoordinatedVolumeActor>> actors, std::size_t next,
                                    Done done) {
  // Each actor's completion calls this method with the next index. With two actors it runs for 0,
  // 1 and 2, and the last call finishes; an empty list finishes at once.
  if (next == actors.size()) {
    finishShutDown(std::move(done));
    return;
  }
  // Copied out because the list is moved into the callback in the very call made on this actor.
  const std::shared_ptr<CoordinatedVolumeActor> actor = actors[next];
  actor->shutdown(mainQueue(), [weak = weak_from_this(), actors = std::move(actors), next, done = std::move(done)]() mutable {
    if (const auto self = weak.lock()) {
      self->shutDownActors(std::move(actors), next + 1, std::move(done));
    } else {
      done();
    }
  });
}

void AppCoordinator::finishShutDown(Done done) {
  // The windows close once their actors are down; a closing viewer forgets its own lease then.
  for (const auto& [rootURL, viewer] : viewerWindows_.takeViewers()) {
    viewer->closeWindow();
  }
  for (const auto& controller : viewerWindows_.takeHostedWindows()) {
    controller->closeWindow();
  }
  // Cleared only after the windows have closed, as a closing viewer still gives up its own lease.
  handles_.clear();
  retainedScanLastAccessDates_.clear();
  handleAccessLeases_.clear();
  handleAuthorizedRootIDs_.clear();
  viewerRecords_.clear();
  canonicalRootPathCache_.clear();
  authorizedRootVolumeInfoCache_.clear();
  viewerWindows_.stop();
  memoryTimeline_.stop();
  // The store writes on its own thread, which dies with the process: the orderly end must be on
  // disk before the app may exit, or the next launch could count this one's scans as a crash.
  crashLoopAttempts_.endScanCrashLoopSession(std::move(done));
}

// A cached path wins. Otherwise only trailing slashes are trimmed, without touching the disk or
// filling the cache: "/Volumes/Data//" becomes "/Volumes/Data". The length test keeps "/" as it
// is, and an empty string stays empty.
std::string AppCoordinator::canonicalRootPath(const std::string& rootURL) const {
  if (const auto cached = canonicalRootPathCache_.find(rootURL); cached != canonicalRootPathCache_.end()) {
    return cached->second;
  }
  std::string path = rootURL;
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

}  // namespace quorrel
