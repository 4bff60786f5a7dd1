/*
 * Builds the coordinator from the launch request and the windowing side's callbacks, then hands
 * the delegate narrow wrappers around it and around the command-line service. startCoordinator has
 * to run before startCommandLineService, which takes the coordinator and the analytics objects
 * from the members that startCoordinator fills. The wrappers share ownership of what they wrap and
 * mostly forward calls, adding the analytics source, failure logging and the gathering of watch
 * measurements. The presentation callbacks instead borrow this factory and the status menu, so
 * both must outlive the controller that holds them.
 */
#include "Quorrel/app/StandardAppServices.h"

#include <chrono>
#include <utility>

#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/access/AuthorizedRootStore.h"
#include "Quorrel/access/ProtectedLocationAccessPreflight.h"
#include "Quorrel/access/SecurityScopeAccessController.h"
#include "Quorrel/app/TestHarness.h"
#include "Quorrel/tray/PresentationModeController.h"
#include "Quorrel/cliservice/QuorrelCLIService.h"
#include "Quorrel/cliservice/RecorderCLIActivity.h"
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

const Logger& serviceGraphLog() {
  static const Logger logger("ca.norrick.Quorrel", "Launch");
  return logger;
}

// The coordinator as the delegate asks it.
class CoordinatorForDelegate final : public LaunchedCoordinator,
                                     public std::enable_shared_from_this<CoordinatorForDelegate> {
 public:
  CoordinatorForDelegate(std::shared_ptr<AppCoordinator> coordinator, Executor& mainQueue)
      : coordinator_(std::move(coordinator)), mainQueue_(mainQueue) {}

  void shutDown(Task done) override { coordinator_->shutDown(std::move(done)); }

  // A person launched the app on the folder, from the desktop or a terminal: it is opened as the
  // user interface opens it, so a paused location asks them rather than refusing in silence.
  void openScanTarget(const std::string& folder,
                      std::function<void(std::optional<std::string> failureReason)> done) override {
    // The caller's callback moves into this one, so it is answered when the coordinator reports
    // the outcome, not when this method returns.
    coordinator_->openScanTarget(folder, AnalyticsEvent::ScanSource::userInterface,
                                 [done = std::move(done)](ScanTargetOpening opening) {
                                   if (opening.failureReason) {
                                     // The reason is logged before the callback below, which moves
                                     // it out of the result.
                                     serviceGraphLog().error("a folder could not be opened: {}",
                                                             logPublic(*opening.failureReason));
                                   }
                                   done(std::move(opening.failureReason));
                                 });
  }

  // Either one is enough: a viewer that is still open counts even when no root has a handle.
  bool tracksAnyVolume() const override {
    return !coordinator_->handles().empty() || !coordinator_->viewerWindows().viewers().empty();
  }

  // A saved scan that is still being opened counts too, so the answer is already true before its
  // window exists.
  bool hasSavedScanViewer() const override {
    return !coordinator_->savedScanViewerControllers().empty() || coordinator_->isOpeningSavedScan();
  }
  void openSavedScan(const std::string& path, std::function<void(bool)> opened) override {
    coordinator_->openSavedScan(path, SavedScanImportPolicy::defaultPolicy(), std::move(opened));
  }

  std::optional<std::string> authorizationErrorMessage() const override {
    return coordinator_->authorizationErrorMessage();
  }

  // Returns a copy, so the caller's snapshot does not change when the coordinator's state does.
  SoftwareUpdateSnapshot softwareUpdateSnapshot() const override { return *coordinator_->softwareUpdates().snapshot; }

  bool hasHandle(const std::string& rootPath) const override { return coordinator_->handles().contains(rootPath); }
  void startWatching(const VolumeInfo& volume) override {
    coordinator_->startWatching(volume, AnalyticsEvent::ScanSource::menu);
  }
  void openViewer(const VolumeInfo& volume) override { coordinator_->openViewer(volume, AnalyticsEvent::ScanSource::menu); }
  void stopWatching(const VolumeInfo& volume) override { coordinator_->stopWatching(volume); }

  // Collects the actors first and questions them afterwards, so handles may come and go while
  // answers are pending. The shared pointers keep each collected actor alive until it has been
  // asked.
  void sampleLiveWatchPerformance(std::function<void(std::vector<WatchPerformanceSnapshot>)> sampled) override {
    std::vector<std::shared_ptr<CoordinatedVolumeActor>> actors;
    for (const auto& [root, handle] : coordinator_->handles()) {
      // Roots of another tier, and handles that have no actor, are left out of the sample.
      if (handle.tier == VolumeTier::liveLocal && handle.actor) {
        actors.push_back(handle.actor);
      }
    }
    askEachInTurn(std::move(actors), {}, std::move(sampled));
  }
  void showMemoryTimelineWindow() override { coordinator_->memoryTimeline().showMemoryTimelineWindow(); }

 private:
  // Asks one actor at a time, each answer starting the next question, and works from the back of
  // the list. With actors A, B and C it asks C, then B, then A; if B gives no snapshot, the result
  // holds those of C and A. An empty list calls `sampled` at once, before the method returns, with
  // whatever has been gathered.
  void askEachInTurn(std::vector<std::shared_ptr<CoordinatedVolumeActor>> actors,
                     std::vector<WatchPerformanceSnapshot> gathered,
                     std::function<void(std::vector<WatchPerformanceSnapshot>)> sampled) {
    if (actors.empty()) {
      sampled(std::move(gathered));
      return;
    }
    // Copied out before pop_back, which destroys the list's own pointer; the remaining list then
    // moves into the callback.
    const auto actor = actors.back();
    actors.pop_back();
    // The callback holds `self` so that this object survives until the answer arrives, even if the
    // delegate has let go of it. It is mutable because it moves its captured lists on to the next
    // round.
    actor->watchPerformanceSnapshot(
        mainQueue_, [this, self = shared_from_this(), actors = std::move(actors), gathered = std::move(gathered),
                     sampled = std::move(sampled)](std::optional<WatchPerformanceSnapshot> snapshot) mutable {
          if (snapshot) {
            gathered.push_back(*snapshot);
          }
          askEachInTurn(std::move(actors), std::move(gathered), std::move(sampled));
        });
  }

  std::shared_ptr<AppCoordinator> coordinator_;
  Executor& mainQueue_;
};

// Keeps the command-line service alive for the delegate and gives it a single way to stop it.
class CommandLineServiceForDelegate final : public CommandLineServiceControl {
 public:
  explicit CommandLineServiceForDelegate(std::shared_ptr<QuorrelCLIService> service) : service_(std::move(service)) {}

  void stop(Task done) override {
    // The service is told to stop before its registrar. `done` goes to the registrar alone, so
    // completion is reported by that second step.
    service_->stop();
    service_->registrar().stop(std::move(done));
  }

 private:
  std::shared_ptr<QuorrelCLIService> service_;
};

}  // namespace

StandardAppServices::StandardAppServices(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

// The value read is discarded; the call is made only for what reading the setting does to the
// store.
void StandardAppServices::migrateSettings() { (void)SettingsStore::freeSpaceVisible(*dependencies_.defaults); }

// Fills one services structure from the request and the dependencies, makes the coordinator from
// it and starts it. It also keeps the command line's analytics and activity in members for
// startCommandLineService. Each call replaces the stored coordinator.
std::shared_ptr<LaunchedCoordinator> StandardAppServices::startCoordinator(const CoordinatorRequest& request) {
  AppCoordinatorServices services;
  services.mainQueue = &dependencies_.mainQueue;
  services.defaults = dependencies_.defaults;
  services.distributionMode = request.distributionMode;
  services.mountedVolumes = MountedVolumes::make();
  services.makeVolumeActor = VolumeActorAdapter::factory();
  services.scanAccessPreflight = ProtectedLocationAccessPreflight::make()->scanAccessPreflight();
  // Passed as a function and not as a value, so the mode can be asked for again after launch.
  services.isReadOnlyModeEnabled = &isReadOnlyModeEnabled;
  // Only the distribution that scans granted locations alone keeps grants and asks for them.
  if (request.distributionMode == DistributionMode::appStore) {
    // In the other distributions these three fields keep their defaults, and a chooser given in
    // the dependencies is not passed on.
    services.authorizedRootStore = std::make_shared<AuthorizedRootStore>(
        dependencies_.defaults, AuthorizedRootBookmarkWorker(SecurityScopedResourceAPI::live()), dependencies_.mainQueue);
    services.securityScopeAccess = std::make_shared<SecurityScopeAccessController>(SecurityScopedResourceAPI::live());
    services.chooseAuthorizedRoot = dependencies_.chooseAuthorizedRoot;
  }
  services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>();
  services.wakeSource = dependencies_.wakeSource;
  services.watchFatigueNotifier = dependencies_.watchFatigueNotifier;
  services.confirmWholeVolumeWatch = dependencies_.confirmWholeVolumeWatch;
  services.makeViewerWindow = dependencies_.makeViewerWindow;
  services.keyWindow = dependencies_.keyWindow;
  services.makeScanPlaceholderWindow = dependencies_.makeScanPlaceholderWindow;
  services.makeForgottenScanWindow = dependencies_.makeForgottenScanWindow;
  services.makeMemoryTimelineWindow = dependencies_.makeMemoryTimelineWindow;
  services.underTestHarness = isRunningUnderTestHarness();
  services.savedScanFiles = dependencies_.savedScanFiles;
  services.makeSavedScanWindow = dependencies_.makeSavedScanWindow;
  services.makeDuplicateAnalysisWindow = dependencies_.makeDuplicateAnalysisWindow;
  services.bundle = BundleInfo::main();
  services.isRecoverySession = request.isRecoverySession;
  services.analyticsController = request.analytics;
  services.analyticsActivity = request.analyticsActivity;
  // A Recovery session leaves the command line without analytics.
  commandLineAnalytics_ = request.isRecoverySession ? nullptr : request.analytics;
  // Depends on the activity recorder alone: a Recovery session that has one still counts the
  // tool's use, although its analytics pointer is null.
  commandLineActivity_ =
      request.analyticsActivity ? std::make_shared<RecorderCLIActivity>(request.analyticsActivity) : nullptr;
  // Without protection the crash-loop field keeps its default, and neither the store nor the
  // warning presenter is handed over.
  if (request.scanCrashLoopProtection) {
    services.crashLoop = {
        .controller = std::make_shared<ScanCrashLoopController>(
            std::make_unique<ScanCrashLoopStore>(ScanCrashLoopStore::defaultDirectory(),
                                                 ScanCrashLoopConfiguration::standard(), dependencies_.mainQueue),
            Uuid::random(), &currentTimestamp),
        .warning = dependencies_.scanCrashLoopWarning,
    };
  }
  // The structure is moved away here, so every service has to be set above this line. The member
  // is assigned before start(), so coordinator() already returns the new object while it starts.
  coordinator_ = AppCoordinator::make(std::move(services));
  coordinator_->start();
  return std::make_shared<CoordinatorForDelegate>(coordinator_, dependencies_.mainQueue);
}

// The coordinator argument is unused: the handlers are built over the `coordinator_` member.
// Returns null when there is no service directory, so the caller must allow for an app without a
// command-line service.
std::shared_ptr<CommandLineServiceControl> StandardAppServices::startCommandLineService(LaunchedCoordinator&) {
  const auto serviceDirectory = QuorrelCLIEndpoint::serviceDirectory();
  if (!serviceDirectory) {
    serviceGraphLog().error("no folder can hold the command-line endpoint: the quorrel command cannot reach this app");
    return nullptr;
  }
  // The handlers and `analyticsAvailable` come from the same pointer, so the service reports
  // analytics exactly when its handlers were given them. In a Recovery session that means null and
  // false.
  auto service = QuorrelCLIService::create({
      .handlers = dependencies_.commandHandling(coordinator_, commandLineAnalytics_),
      .analyticsAvailable = commandLineAnalytics_ != nullptr,
      .analyticsActivity = commandLineActivity_,
      .instance = QuorrelCLIInstanceIdentity::startingAt(std::chrono::system_clock::now()),
      .serviceDirectory = *serviceDirectory,
      .ownership = nullptr,
      .mainQueue = dependencies_.mainQueue,
      .clock = Clock::system(),
      .events = nullptr,
      .fastState = nullptr,
      .listenerLimits = {},
  });
  service->start();
  return std::make_shared<CommandLineServiceForDelegate>(std::move(service));
}

std::unique_ptr<StatusMenuPresence> StandardAppServices::makeStatusMenu(StatusMenuActions actions) {
  return dependencies_.makeStatusMenu(std::move(actions));
}

// Turns the menu, the icon and the activation policy into callbacks for the controller. The two
// desktop callbacks are passed on as given, so an empty one reaches the controller empty.
std::unique_ptr<PresentationModeController> StandardAppServices::followPresentationMode(
    StatusMenuPresence& statusMenu) {
  // The delegate keeps the controller no longer than the status menu, and this factory longer.
  return std::make_unique<PresentationModeController>(
      PresentationModeSurfaces{
          .setStatusItemVisible = [&statusMenu](bool visible) { statusMenu.setVisible(visible); },
          .refreshAppIcon = [this] { setDockIcon(); },
          .setActivationPolicy =
              [](ActivationPolicy policy) {
                // The qualified name calls the free function that applies the policy. A refusal is
                // only logged at debug level, so a mode change carries on with the old policy.
                if (const auto set = quorrel::setActivationPolicy(policy); !set) {
                  serviceGraphLog().debug("activation policy left as it is: {}", logPublic(set.error().reason));
                }
              },
          .activateApplication = dependencies_.activateApplication,
          .isTrayAvailable = dependencies_.isTrayAvailable,
      },
      dependencies_.mainQueue, isRunningUnderTestHarness());
}

// Does nothing without a callback, so the controller's icon refresh may call it in any setup.
void StandardAppServices::setDockIcon() {
  if (dependencies_.setDockIcon) {
    dependencies_.setDockIcon();
  }
}

}  // namespace quorrel
