/*
 * Runs the application from launch to shutdown: it starts analytics, builds the services, decides
 * which window comes first and routes menu commands, notifications and later launch requests.
 * Until buildServiceGraph() has run there is no coordinator or status menu, so most entry points
 * check for them and saved scans wait in a queue. A first window may be held back until the user's
 * first interaction; a single pending flag tracks this, and opening a saved scan or folder clears
 * it. Shutdown is a chain of callbacks, each step starting once the one before has finished.
 * Callbacks hold the delegate weakly and still pass on completion if it has gone.
 */
#include "Quorrel/app/AppDelegate.h"

#include <utility>

#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/format/DisplayText.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

constexpr const char* kSavedScanFailureMessage = "Saved scan could not be opened";
constexpr const char* kSavedScanFailureAdvice = "Choose another saved-scan file.";

const Logger& launchLog() {
  static const Logger logger("ca.norrick.Quorrel", "Launch");
  return logger;
}

}  // namespace

// The delegate must be owned by a shared_ptr from the start, because its callbacks use
// weak_from_this(), which yields an empty pointer otherwise. For the same reason nothing
// subscribes in the constructor, where that pointer isn't set yet.
std::shared_ptr<AppDelegate> AppDelegate::make(AppDelegateEnvironment environment,
                                               std::shared_ptr<AppServiceFactory> factory,
                                               std::shared_ptr<LaunchSurfacePresenter> presenter, Executor& mainQueue,
                                               Clock& clock) {
  return std::shared_ptr<AppDelegate>(
      new AppDelegate(std::move(environment), std::move(factory), std::move(presenter), mainQueue, clock));
}

AppDelegate::AppDelegate(AppDelegateEnvironment environment, std::shared_ptr<AppServiceFactory> factory,
                         std::shared_ptr<LaunchSurfacePresenter> presenter, Executor& mainQueue, Clock& clock)
    : environment_(std::move(environment)),
      factory_(std::move(factory)),
      presenter_(std::move(presenter)),
      mainQueue_(mainQueue),
      clock_(clock) {}

// The order matters. Analytics comes first because the service graph is handed its controller.
// Saved scans are queued before any first window is considered, so that they can take its place.
// Folders come last, since opening one needs the coordinator that buildServiceGraph() creates.
void AppDelegate::applicationDidFinishLaunching(const LaunchRequest& launchRequest) {
  startAnalytics();
  if (!environment_.isUnderTestHarness) {
    factory_->setDockIcon();
  }
  observeRequests();
  // Saved scans handed to the launch wait in their queue until the service graph opens it.
  if (!launchRequest.savedScans.empty()) {
    openSavedScans(launchRequest.savedScans);
  }
  const LaunchSurfaceDecision decision = decideLaunchSurfaces();
  buildServiceGraph();
  // A folder the launch names is the first window.
  if (launchRequest.folders.empty()) {
    presentFirstSurfaces(decision);
  }
  for (const auto& folder : launchRequest.folders) {
    openLaunchFolder(folder);
  }
}

// Requires coordinator_ to be set. The callback receives a message on failure and nothing on
// success, so success ends silently here. A failure that arrives after termination has begun
// raises no alert, as nobody should have to dismiss one during shutdown.
void AppDelegate::openLaunchFolder(const std::string& folder) {
  coordinator_->openScanTarget(folder, [weakSelf = weak_from_this(), folder](std::optional<std::string> failure) {
    const auto self = weakSelf.lock();
    if (!self || !failure || self->hasTerminationStarted()) {
      return;
    }
    self->presenter_->showAlert("“" + displayedName(folder) + "” could not be opened", *failure, [] {});
  });
}

// Leaves analyticsController_ set on every path, so later code needs no check for it, while
// analytics_ and analyticsTasks_ may stay empty. Recovery sessions and the test harness get a
// controller with collection off, whatever the stored setting says.
void AppDelegate::startAnalytics() {
  if (environment_.isRecoverySession || environment_.isUnderTestHarness) {
    analyticsController_ = AnalyticsController::withoutService(false);
    return;
  }
  if (environment_.makeAnalytics) {
    auto made = environment_.makeAnalytics();
    if (made) {
      analytics_ = std::move(*made);
      analyticsController_ = analytics_->controller;
      analytics_->service->start();
      analyticsController_->refreshSnapshot();
      // The launch event depends on the setting as it was when the service was created. The
      // service has been started by then, and the snapshot refresh requested.
      if (analytics_->collectionEnabledAtCreation) {
        analyticsController_->record(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, {});
      }
      if (analytics_->activity) {
        analyticsTasks_ = AnalyticsActivityTasks::make(mainQueue_, clock_, analytics_->activity);
        analyticsTasks_->startFlushLoop();
      }
      return;
    }
    // A failed creation is logged with its error code and then falls through to the controller
    // without a service. An environment that offers no factory function ends up there too, but
    // without a log entry.
    DiagnosticsEventLog::record(DiagnosticsEvent::analyticsInitializationFailed,
                                DiagnosticsError::of(made.error().code));
  }
  // Without a service the controller reports the user's setting and sends nothing.
  const bool collectionEnabled =
      environment_.defaults ? SettingsStore::read(*environment_.defaults, settings::analyticsCollectionEnabled)
                            : settings::analyticsCollectionEnabled.defaultValue;
  analyticsController_ = AnalyticsController::withoutService(collectionEnabled);
}

void AppDelegate::observeRequests() {
  if (environment_.notifications == nullptr) {
    return;
  }
  const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  // The outer lambda may capture by reference because it is used only within this function. The
  // stored handler outlives it and so owns its copies. What addObserver returns is kept in
  // requestObservers_, and handlers run on the main queue.
  const auto observe = [&](std::string_view name, std::function<void(AppDelegate&, const Notification&)> handle) {
    requestObservers_.push_back(environment_.notifications->addObserver(
        std::string(name), mainQueue_, [weakSelf, handle = std::move(handle)](const Notification& notification) {
          if (const auto self = weakSelf.lock()) {
            handle(*self, notification);
          }
        }));
  };
  observe(reopenOnboardingNotification, [](AppDelegate& self, const Notification&) { self.reopenFeatureGuide(); });
  observe(chooseScanLocationNotification, [](AppDelegate& self, const Notification&) { self.showScanLocationPicker(false); });
  observe(openSavedScanNotification, [](AppDelegate& self, const Notification&) { self.chooseSavedScanToOpen(); });
  observe(settings_notifications::analyticsSettingsChanged, [](AppDelegate& self, const Notification&) {
    if (self.analyticsTasks_ && self.environment_.defaults) {
      self.analyticsTasks_->followSettings(*self.environment_.defaults);
    }
  });
  observe(settings_notifications::openSettingsSectionRequested,
          [](AppDelegate& self, const Notification& notification) { self.openSettingsSection(notification); });
}

// The section arrives as text. A missing or unknown name gives no section and the request is
// ignored, as it is before the status menu exists.
void AppDelegate::openSettingsSection(const Notification& notification) {
  const auto text = notification.value<std::string>("section");
  const auto section = text ? fromRawValue<SettingsSection>(*text) : std::nullopt;
  if (section && statusMenu_) {
    presenter_->openSettings(*section);
  }
}

void AppDelegate::chooseSavedScanToOpen() {
  presenter_->chooseSavedScan([weakSelf = weak_from_this()](std::optional<std::string> path) {
    if (const auto alive = weakSelf.lock(); alive && path) {
      alive->openSavedScans({*path});
    }
  });
}

// Before the coordinator exists the update state comes from the provisional snapshot, if the
// environment supplies one; otherwise the inputs keep their default.
MainMenuInputs AppDelegate::mainMenuInputs() const {
  MainMenuInputs inputs;
  inputs.isRecoverySession = environment_.isRecoverySession;
  if (coordinator_) {
    inputs.updates = coordinator_->softwareUpdateSnapshot();
  } else if (environment_.provisionalUpdateSnapshot) {
    inputs.updates = environment_.provisionalUpdateSnapshot();
  }
  inputs.hasMenuBarController = statusMenu_ != nullptr;
  inputs.hasSettingsWindow = environment_.hasSettingsWindow;
  inputs.hasMemoryTimelineWindow = coordinator_ != nullptr;
  inputs.heatmapVisualizationEnabled =
      environment_.defaults != nullptr && SettingsStore::heatmapVisualizationEnabled(*environment_.defaults);
  return inputs;
}

// Commands with a help anchor are handled before the switch, so its default branch has nothing
// left to do for them.
void AppDelegate::performMenuCommand(AppMenuCommand command) {
  if (const auto anchor = helpAnchor(command)) {
    HelpRouter::openAnchor(*anchor);
    return;
  }
  switch (command) {
    case AppMenuCommand::about:
      if (statusMenu_ && environment_.hasSettingsWindow) {
        presenter_->openSettings(SettingsSection::about);
      }
      return;
    case AppMenuCommand::settings:
      if (statusMenu_ && environment_.hasSettingsWindow) {
        presenter_->openSettings(std::nullopt);
      }
      return;
    case AppMenuCommand::checkForUpdates:
      if (statusMenu_) {
        statusMenu_->requestUpdateCheck();
      }
      return;
    case AppMenuCommand::featureGuide:
      if (environment_.notifications) {
        // Posts the notification instead of opening the guide directly, so the menu takes the same
        // path as any other sender; the observer set up in observeRequests() does the work.
        environment_.notifications->post(std::string(reopenOnboardingNotification));
      }
      return;
    case AppMenuCommand::hide:
      presenter_->hideWindows();
      return;
    case AppMenuCommand::quit:
      requestQuit();
      return;
    case AppMenuCommand::scanLocation:
      showScanLocationPicker(false);
      return;
    case AppMenuCommand::openSavedScan:
      chooseSavedScanToOpen();
      return;
    case AppMenuCommand::memoryTimeline:
      showMemoryTimelineWindow();
      return;
    case AppMenuCommand::sendFeedback:
      presenter_->showFeedbackComposer();
      return;
    default:
      return;  // the help topics, above
  }
}

// Reads everything afresh on each call. A deferred decision thus sees the marker, topics and
// settings as they are at the first interaction, not as they were at launch. Missing optional
// callbacks count as no marker and no topics of their own.
LaunchSurfaceInputs AppDelegate::gatherInputs() const {
  LaunchSurfaceInputs inputs;
  inputs.origin = environment_.origin;
  inputs.trigger = environment_.trigger;
  inputs.isRecoverySession = environment_.isRecoverySession;
  inputs.firstRunMarkerExists = environment_.firstRunMarkerExists && environment_.firstRunMarkerExists();
  if (environment_.pendingTopics) {
    inputs.pendingTopics = environment_.pendingTopics();
  }
  inputs.automaticPromptsSuppressed =
      environment_.defaults &&
      SettingsStore::read(*environment_.defaults, settings::featureGuideSuppressAutomaticPrompts);
  inputs.statusMenuShows = statusItemShows();
  return inputs;
}

// Without a callback the status item counts as shown, which also keeps noWindowLeft() from acting.
bool AppDelegate::statusItemShows() const { return !environment_.statusItemShows || environment_.statusItemShows(); }

LaunchSurfaceDecision AppDelegate::decideLaunchSurfaces() {
  // No launcher on Linux says whether this is the default launch or hands an event.
  launchLog().notice("origin={} trigger={} defaultLaunch={} event={}", logPublic(rawValue(environment_.origin)),
                     logPublic(rawValue(environment_.trigger)), logPublic("nil"), logPublic("none"));
  launchDecision_ = decideLaunchSurface(gatherInputs());
  return *launchDecision_;
}

// Settings are migrated before any service starts. The coordinator follows, as the sampling, the
// command line service and the saved-scan queue all depend on it. The queue is released last.
void AppDelegate::buildServiceGraph() {
  factory_->migrateSettings();
  coordinator_ = factory_->startCoordinator({
      .distributionMode = environment_.distributionMode,
      .isRecoverySession = environment_.isRecoverySession,
      .scanCrashLoopProtection = !environment_.isUnderTestHarness,
      .analytics = analyticsController_,
      .analyticsActivity = analytics_ ? analytics_->activity : nullptr,
  });
  // The sampler holds the coordinator weakly so as not to prolong its life. If it has gone, the
  // callback still gets an empty list, so the sampler isn't left waiting for an answer.
  if (analyticsTasks_) {
    analyticsTasks_->startWatchSampling(
        [coordinator = std::weak_ptr(coordinator_)](std::function<void(std::vector<WatchPerformanceSnapshot>)> sampled) {
          if (const auto alive = coordinator.lock()) {
            alive->sampleLiveWatchPerformance(std::move(sampled));
          } else {
            sampled({});
          }
        });
  }
  if (DistributionCapabilities::of(environment_.distributionMode).includesCLI) {
    commandLineService_ = factory_->startCommandLineService(*coordinator_);
  }
  const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  // The scan location and quit actions set statusMenuSentAction_ before acting, so that the end of
  // the menu interaction can tell a chosen command from a menu that was merely closed.
  statusMenu_ = factory_->makeStatusMenu({
      .scanLocation =
          [weakSelf] {
            if (const auto self = weakSelf.lock()) {
              self->statusMenuSentAction_ = true;
              self->showScanLocationPicker(false);
            }
          },
      .quit =
          [weakSelf] {
            if (const auto self = weakSelf.lock()) {
              self->statusMenuSentAction_ = true;
              self->requestQuit();
            }
          },
      .menuInteractionEnded =
          [weakSelf](bool sentAction) {
            if (const auto self = weakSelf.lock()) {
              self->statusMenuInteractionEnded(sentAction);
            }
          },
  });
  presentationMode_ = factory_->followPresentationMode(*statusMenu_);
  auto& queue = savedScanOpenRequests();
  if (!queue.isStopped()) {
    queue.markReady();
    queue.startDrainingIfReady();
  }
}

// Looks at the queue member directly instead of calling savedScanOpenRequests(), which would
// create the queue just to find it empty. Pending files and an open viewer both count.
bool AppDelegate::savedScansComeFirst() const {
  return (savedScanOpenRequests_ && savedScanOpenRequests_->hasPendingWork()) ||
         (coordinator_ && coordinator_->hasSavedScanViewer());
}

// Carries out a decision, both at launch and after a deferral. Deferring only sets the flag;
// presentDeferredFirstSurfaces() later asks for a new decision.
void AppDelegate::presentFirstSurfaces(const LaunchSurfaceDecision& decision) {
  if (savedScansComeFirst()) {
    return;
  }
  using Kind = LaunchSurfaceDecision::Kind;
  switch (decision.kind) {
    case Kind::deferUntilFirstInteraction:
      firstInteractionSurfacesPending_ = true;
      return;
    case Kind::recoveryScanLocationPicker:
    case Kind::scanLocationPicker:
      showScanLocationPicker(true);
      return;
    case Kind::initialSetup:
      presentInitialSetup();
      return;
    case Kind::featureGuide:
      presentFeatureGuide(decision.topics);
      return;
  }
}

// An automatic picker gives way to saved scans and to a volume that is already tracked, whereas
// one the user asked for appears regardless. With a tracked volume, for instance, the launch
// decision shows nothing but the menu command still opens the picker.
void AppDelegate::showScanLocationPicker(bool automatic) {
  if (automatic && savedScansComeFirst()) {
    return;
  }
  if (environment_.isUnderTestHarness || !coordinator_) {
    return;
  }
  if (automatic && coordinator_->tracksAnyVolume()) {
    return;
  }
  presenter_->showScanLocationPicker();
}

void AppDelegate::showMemoryTimelineWindow() {
  if (coordinator_) {
    coordinator_->showMemoryTimelineWindow();
  }
}

void AppDelegate::presentDeferredFirstSurfaces(bool automatic) {
  // The flag is cleared whatever happens next, so the first interaction uses up the deferral. If
  // that interaction was a command, the held-back windows are dropped, not postponed again.
  if (!std::exchange(firstInteractionSurfacesPending_, false)) {
    return;
  }
  if (!automatic || hasTerminationStarted()) {
    return;
  }
  presentFirstSurfaces(decideDeferredLaunchSurface(gatherInputs()));
}

void AppDelegate::statusMenuInteractionEnded(bool sentAction) {
  // The exchange stands on the left so that it always runs; after "sentAction ||" it could be
  // skipped, and a stale flag would affect the next interaction. Choosing the scan location sets
  // the flag, so even with sentAction false the result is true and no automatic window follows.
  const bool sentCommand = std::exchange(statusMenuSentAction_, false) || sentAction;
  presentDeferredFirstSurfaces(!sentCommand);
}

// A held-back first window takes precedence. Otherwise the last window is brought forward, and if
// there is none the picker opens as a user's request, even when a volume is tracked.
void AppDelegate::reopen() {
  if (firstInteractionSurfacesPending_) {
    presentDeferredFirstSurfaces(true);
  } else if (!presenter_->bringLastWindowToFront()) {
    showScanLocationPicker(false);
  }
}

// Matters when no status item shows, as the application would then run with no way to reach it.
// Losing the last ordinary window brings up the picker; dismissing the picker quits. Pending saved
// scans or an open viewer prevent both.
void AppDelegate::noWindowLeft(bool pickerDismissed) {
  if (statusItemShows() || environment_.isUnderTestHarness || hasTerminationStarted() || savedScansComeFirst()) {
    return;
  }
  if (pickerDismissed) {
    requestQuit();
  } else {
    showScanLocationPicker(false);
  }
}

void AppDelegate::handleLaunchRequest(const LaunchRequest& request) {
  if (hasTerminationStarted()) {
    return;
  }
  if (request.isEmpty()) {
    reopen();
    return;
  }
  if (!request.savedScans.empty()) {
    openSavedScans(request.savedScans);
  }
  // A named folder replaces the held-back first window. Saved scans need no such line here,
  // because openSavedScans() clears the flag itself once the queue accepts them.
  if (!request.folders.empty()) {
    firstInteractionSurfacesPending_ = false;
  }
  for (const auto& folder : request.folders) {
    if (coordinator_) {
      openLaunchFolder(folder);
    }
  }
}

// Creates the queue on first use, possibly before the coordinator exists. Its callbacks hold the
// delegate weakly, but the executor by reference, so the executor must outlive any posted task.
SavedScanOpenRequestQueue& AppDelegate::savedScanOpenRequests() {
  if (!savedScanOpenRequests_) {
    const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    savedScanOpenRequests_ = std::make_unique<SavedScanOpenRequestQueue>(
        // Posted, so that the first surfaces are decided before the first file opens.
        [weakSelf, &mainQueue = mainQueue_](Task available) {
          mainQueue.post([weakSelf, available = std::move(available)]() mutable {
            if (const auto self = weakSelf.lock()) {
              self->waitForSavedScanOperations(std::move(available));
            }
          });
        },
        [weakSelf](const std::string& path, Task done) {
          if (const auto self = weakSelf.lock()) {
            self->openSavedScanRequest(path, std::move(done));
          } else {
            done();
          }
        });
  }
  return *savedScanOpenRequests_;
}

void AppDelegate::waitForSavedScanOperations(Task available) {
  if (environment_.waitForSavedScanOperations) {
    environment_.waitForSavedScanOperations(std::move(available));
  } else {
    available();
  }
}

// If the queue accepts nothing, windows and the pending flag stay untouched. Without a coordinator
// the files just wait, and buildServiceGraph() starts the draining; afterwards it starts here.
void AppDelegate::openSavedScans(const std::vector<std::string>& paths) {
  if (hasTerminationStarted()) {
    return;
  }
  auto& queue = savedScanOpenRequests();
  if (!queue.enqueue(paths)) {
    return;
  }
  firstInteractionSurfacesPending_ = false;
  presenter_->closeScanLocationPicker();
  closeFeatureGuide();
  if (!coordinator_) {
    return;
  }
  if (!queue.isStopped()) {
    queue.markReady();
    queue.startDrainingIfReady();
  }
}

// Every path has to call done, or the queue would stop at this file. It is shared because both the
// open callback and the alert's dismissal may hold it, though just one of them calls it. Success
// and a shutdown in progress finish at once, without an alert.
void AppDelegate::openSavedScanRequest(const std::string& path, Task done) {
  if (!coordinator_ || hasTerminationStarted()) {
    done();
    return;
  }
  const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  // The queue moves on only once the alert was dismissed.
  auto sharedDone = std::make_shared<Task>(std::move(done));
  coordinator_->openSavedScan(path, [weakSelf, sharedDone](bool opened) {
    const auto self = weakSelf.lock();
    if (opened || !self || self->hasTerminationStarted()) {
      (*sharedDone)();
      return;
    }
    const auto reason = self->coordinator_->authorizationErrorMessage();
    self->presenter_->showAlert(kSavedScanFailureMessage, reason.value_or(kSavedScanFailureAdvice),
                                [sharedDone] { (*sharedDone)(); });
  });
}

ApplicationTerminationCoordinator& AppDelegate::terminationCoordinator() {
  if (!termination_) {
    const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    termination_ = ApplicationTerminationCoordinator::make(mainQueue_, clock_, [weakSelf](Task done) {
      if (const auto self = weakSelf.lock()) {
        self->performShutdownWork(std::move(done));
      } else {
        done();
      }
    });
  }
  return *termination_;
}

// The first request answers "later" and begins the shutdown. Once the termination coordinator has
// replied, another request gets "now". The terminate function is copied into the callback, which
// therefore doesn't need the delegate to be alive.
TerminationReply AppDelegate::applicationShouldTerminate() {
  auto& termination = terminationCoordinator();
  if (termination.hasReplied()) {
    return TerminationReply::now;
  }
  termination.begin([terminate = environment_.terminate] {
    if (terminate) {
      terminate();
    }
  });
  return TerminationReply::later;
}

// Calls terminate directly only if shutdown has already been answered. In the "later" case the
// callback given to begin() does so, and calling it here as well would end the application before
// its cleanup.
void AppDelegate::requestQuit() {
  if (applicationShouldTerminate() == TerminationReply::now && environment_.terminate) {
    environment_.terminate();
  }
}

// Wraps done twice and then starts the chain. The steps run in this order: the command line
// service stops, the saved-scan queue stops, running saved-scan operations end, the coordinator
// shuts down, the activity counts are flushed, and done is called.
void AppDelegate::performShutdownWork(Task done) {
  presenter_->closeScanLocationPicker();
  if (analyticsTasks_) {
    analyticsTasks_->cancel();
  }
  // What was counted since the last periodic flush goes out last.
  done = [recorder = analytics_ ? analytics_->activity : nullptr, &mainQueue = mainQueue_,
          done = std::move(done)]() mutable {
    if (!recorder) {
      done();
      return;
    }
    auto finished = std::make_shared<Task>(std::move(done));
    recorder->perform([&mainQueue, finished](AnalyticsActivityRecorder& activity) {
      activity.flush([&mainQueue, finished](AnalyticsActivityRecorder::FlushResult) {
        mainQueue.post([finished] { (*finished)(); });
      });
    });
  };
  auto afterCommandLine = [weakSelf = weak_from_this(), done = std::move(done)]() mutable {
    const auto self = weakSelf.lock();
    if (!self) {
      done();
      return;
    }
    self->savedScanOpenRequests().stop();
    // A save or open that runs ends, and closes its panel, before the coordinator goes.
    self->waitForSavedScanOperations([weakSelf, done = std::move(done)]() mutable {
      const auto alive = weakSelf.lock();
      if (alive && alive->coordinator_) {
        alive->coordinator_->shutDown(std::move(done));
      } else {
        done();
      }
    });
  };
  if (commandLineService_) {
    commandLineService_->stop(std::move(afterCommandLine));
  } else {
    afterCommandLine();
  }
}

// The last call before exit, so nothing here waits: the command line service is stopped with an
// empty callback. Preferences of a recovery session are discarded at the very end.
void AppDelegate::applicationWillTerminate() {
  presenter_->closeScanLocationPicker();
  if (analyticsTasks_) {
    analyticsTasks_->cancel();
  }
  if (commandLineService_) {
    commandLineService_->stop([] {});
  }
  if (environment_.discardRecoveryPreferences) {
    environment_.discardRecoveryPreferences();
  }
}

}  // namespace quorrel
