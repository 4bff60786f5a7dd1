#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorrel/app/AppDelegate.h"
#include "platform/bundle/BundleInfo.h"
#include "tests/platform/fs/TemporaryDirectory.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using Steps = std::vector<std::string>;

struct FakeCoordinator final : LaunchedCoordinator {
  explicit FakeCoordinator(Steps& log) : steps(log) {}
  void shutDown(Task done) override {
    steps.push_back("coordinator.shutDown");
    pendingShutDown = std::move(done);
  }
  void openScanTarget(const std::string& folder) override { steps.push_back("open " + folder); }
  bool tracksAnyVolume() const override { return tracksVolume; }
  bool hasSavedScanViewer() const override { return false; }
  std::optional<std::string> authorizationErrorMessage() const override { return authorizationMessage; }
  void openSavedScan(const std::string& path, std::function<void(bool)> opened) override {
    steps.push_back("openSavedScan " + path);
    opened(savedScansOpen);
  }

  Steps& steps;
  Task pendingShutDown;
  bool tracksVolume = false;
  bool savedScansOpen = true;
  std::optional<std::string> authorizationMessage;
};

struct FakeCommandLineService final : CommandLineServiceControl {
  explicit FakeCommandLineService(Steps& log) : steps(log) {}
  void stop(Task done) override {
    steps.push_back("cli.stop");
    done();
  }
  Steps& steps;
};

struct FakeStatusMenu final : StatusMenuPresence {
  void setVisible(bool) override {}
};

struct FakeFactory final : AppServiceFactory {
  void migrateSettings() override { steps.push_back("migrateSettings"); }
  std::shared_ptr<LaunchedCoordinator> startCoordinator(const CoordinatorRequest& request) override {
    steps.push_back(std::string("coordinator ") + std::string(rawValue(request.distributionMode)) +
                    (request.scanCrashLoopProtection ? " protected" : " unprotected"));
    coordinator = std::make_shared<FakeCoordinator>(steps);
    return coordinator;
  }
  std::shared_ptr<CommandLineServiceControl> startCommandLineService(LaunchedCoordinator&) override {
    steps.push_back("cli");
    return std::make_shared<FakeCommandLineService>(steps);
  }
  std::unique_ptr<StatusMenuPresence> makeStatusMenu(StatusMenuActions actions) override {
    steps.push_back("statusMenu");
    statusMenuActions = std::move(actions);
    return std::make_unique<FakeStatusMenu>();
  }
  std::unique_ptr<PresentationModeController> followPresentationMode(StatusMenuPresence&) override {
    steps.push_back("presentationMode");
    return nullptr;
  }
  void setDockIcon() override { steps.push_back("dockIcon"); }

  Steps steps;
  std::shared_ptr<FakeCoordinator> coordinator;
  StatusMenuActions statusMenuActions;
};

struct FakePresenter final : LaunchSurfacePresenter {
  void showScanLocationPicker() override { shown.push_back("picker"); }
  void closeScanLocationPicker() override { closed.push_back("picker"); }
  void presentInitialSetup() override { shown.push_back("initialSetup"); }
  void presentFeatureGuide(const std::vector<FeatureGuideTopic>& topics) override {
    shown.push_back("featureGuide " + std::to_string(topics.size()));
  }
  void closeFeatureGuide() override { closed.push_back("featureGuide"); }
  bool hasVisibleWindow() const override { return visibleWindow; }
  void showAlert(const std::string& message, const std::string& informativeText, Task dismissed) override {
    shown.push_back("alert " + message + ": " + informativeText);
    dismissed();
  }

  void chooseSavedScan(std::function<void(std::optional<std::string>)> chosen) override { chosen(chosenSavedScan); }
  void openSettings(SettingsSection section) override {
    shown.push_back("settings " + std::string(rawValue(section)));
  }

  Steps shown;
  Steps closed;
  bool visibleWindow = false;
  std::optional<std::string> chosenSavedScan;
};

struct DelegateFixture {
  explicit DelegateFixture(AppDelegateEnvironment environment = launcherEnvironment()) {
    environment.terminate = [this] { ++terminations; };
    environment.discardRecoveryPreferences = [this] { ++recoveryDiscards; };
    environment.notifications = &notifications;
    delegate = AppDelegate::make(std::move(environment), factory, presenter, mainQueue, clock);
  }

  static AppDelegateEnvironment launcherEnvironment() {
    AppDelegateEnvironment environment;
    environment.origin = ApplicationLaunchOrigin::launchServices;
    environment.firstRunMarkerExists = [] { return true; };
    environment.pendingTopics = [] { return std::vector<FeatureGuideTopic>{}; };
    return environment;
  }

  static AppDelegateEnvironment commandLineEnvironment() {
    auto environment = launcherEnvironment();
    environment.origin = ApplicationLaunchOrigin::commandLine;
    return environment;
  }

  MainQueue mainQueue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::shared_ptr<AppDelegate> delegate;
  int terminations = 0;
  int recoveryDiscards = 0;
};

TEST(AppDelegateServiceGraph, BuildsEachBuildsServicesInOrder) {
  struct Case {
    const char* name;
    bool recovery;
    bool testHost;
    DistributionMode mode;
    Steps expected;
  };
  const std::vector<Case> cases{
      {"normal", false, false, DistributionMode::direct,
       {"dockIcon", "migrateSettings", "coordinator direct protected", "cli", "statusMenu", "presentationMode"}},
      {"Recovery still serves the command line", true, false, DistributionMode::development,
       {"dockIcon", "migrateSettings", "coordinator development protected", "cli", "statusMenu", "presentationMode"}},
      {"the store build has no command-line service", false, false, DistributionMode::appStore,
       {"dockIcon", "migrateSettings", "coordinator app-store protected", "statusMenu", "presentationMode"}},
      {"the test host leaves the icon and protection off", false, true, DistributionMode::development,
       {"migrateSettings", "coordinator development unprotected", "cli", "statusMenu", "presentationMode"}},
  };
  for (const auto& entry : cases) {
    auto environment = DelegateFixture::launcherEnvironment();
    environment.isRecoverySession = entry.recovery;
    environment.isUnderTestHarness = entry.testHost;
    environment.distributionMode = entry.mode;
    DelegateFixture fixture(environment);
    fixture.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(fixture.factory->steps, entry.expected) << entry.name;
    EXPECT_EQ(fixture.delegate->hasCommandLineService(), entry.mode != DistributionMode::appStore) << entry.name;
    ASSERT_TRUE(fixture.delegate->analyticsController()) << entry.name;
    EXPECT_FALSE(fixture.delegate->analyticsController()->hasService()) << entry.name;
    // Analytics reports the user's setting (on by default) except in Recovery and under the test host.
    EXPECT_EQ(fixture.delegate->analyticsController()->isEnabled(), !entry.recovery && !entry.testHost) << entry.name;
  }
}

TEST(AppDelegateFirstSurfaces, LauncherShowsTheDecidedSurfaceOnceTheGraphExists) {
  DelegateFixture fixture;
  fixture.delegate->applicationDidFinishLaunching();
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
  EXPECT_FALSE(fixture.delegate->firstInteractionSurfacesPending());
}

TEST(AppDelegateFirstSurfaces, StatusMenuClosedWithoutActionShowsTheDeferredSurfaceOnce) {
  auto statusMenuOnly = DelegateFixture::launcherEnvironment();
  statusMenuOnly.startsInStatusMenuOnly = true;
  for (const auto& environment : {DelegateFixture::commandLineEnvironment(), statusMenuOnly}) {
    DelegateFixture fixture(environment);
    fixture.delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(fixture.presenter->shown.empty());
    EXPECT_TRUE(fixture.delegate->firstInteractionSurfacesPending());

    fixture.factory->statusMenuActions.menuInteractionEnded();
    EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
    fixture.factory->statusMenuActions.menuInteractionEnded();
    EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
  }
}

TEST(AppDelegateFirstSurfaces, StatusMenuActionDropsTheDeferredSurfaceForGood) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  fixture.delegate->applicationDidFinishLaunching();
  fixture.factory->statusMenuActions.scanLocation();  // the picker the user asked for
  fixture.factory->statusMenuActions.menuInteractionEnded();
  fixture.factory->statusMenuActions.menuInteractionEnded();
  fixture.delegate->reopen();
  // Only the asked-for picker, then the reopen's (no window is visible); never the deferred one.
  EXPECT_EQ(fixture.presenter->shown, (Steps{"picker", "picker"}));
  EXPECT_FALSE(fixture.delegate->firstInteractionSurfacesPending());
}

TEST(AppDelegateFirstSurfaces, SavedScansHandedToTheLaunchWinAndOpenOnlyOnceTheGraphExists) {
  DelegateFixture fixture;
  LaunchRequest request;
  request.savedScans = {"/scans/a.json", "relative-is-dropped"};
  fixture.delegate->openSavedScans(request.savedScans);  // before launching finished
  EXPECT_EQ(fixture.delegate->savedScanOpenRequests().pendingPaths().size(), 1U);
  fixture.delegate->applicationDidFinishLaunching();
  EXPECT_TRUE(fixture.presenter->shown.empty());
  EXPECT_EQ(fixture.factory->steps.back(), "presentationMode");
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.factory->steps.back(), "openSavedScan /scans/a.json");
  EXPECT_FALSE(fixture.delegate->savedScanOpenRequests().hasPendingWork());
}

TEST(AppDelegateFirstSurfaces, SavedScanThatFailsShowsTheCoordinatorsReasonOrTheAdvice) {
  DelegateFixture fixture;
  fixture.delegate->applicationDidFinishLaunching();
  fixture.factory->coordinator->savedScansOpen = false;
  fixture.delegate->openSavedScans({"/scans/bad.json"});
  fixture.mainQueue.drain();
  fixture.factory->coordinator->authorizationMessage = "Quorrel may not read that folder.";
  fixture.delegate->openSavedScans({"/scans/denied.json"});
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.presenter->shown,
            (Steps{"picker", "alert Saved scan could not be opened: Choose another saved-scan file.",
                   "alert Saved scan could not be opened: Quorrel may not read that folder."}));
}

TEST(AppDelegateFirstSurfaces, LaterLaunchesOpenFoldersOrReopen) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  LaunchRequest first;
  first.folders = {"/data"};
  fixture.delegate->applicationDidFinishLaunching(first);
  EXPECT_EQ(fixture.factory->steps.back(), "open /data");
  EXPECT_TRUE(fixture.presenter->shown.empty());

  fixture.factory->coordinator->tracksVolume = true;
  fixture.delegate->handleLaunchRequest({});  // a volume is tracked: the automatic picker stays shut
  EXPECT_TRUE(fixture.presenter->shown.empty());
  fixture.factory->coordinator->tracksVolume = false;
  fixture.delegate->handleLaunchRequest({});
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
  fixture.presenter->visibleWindow = true;
  fixture.delegate->handleLaunchRequest({});
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
}

TEST(AppDelegateRequests, PostedRequestsOpenTheirWindowsAndMalformedOnesNothing) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  fixture.delegate->applicationDidFinishLaunching();
  fixture.factory->coordinator->tracksVolume = true;
  fixture.notifications.post(std::string(AppDelegate::chooseScanLocationNotification));
  fixture.notifications.post(std::string(AppDelegate::openSettingsSectionNotification), {{"section", std::string("safety")}});
  fixture.notifications.post(std::string(AppDelegate::openSettingsSectionNotification), {{"section", std::string("Safety")}});
  fixture.notifications.post(std::string(AppDelegate::openSettingsSectionNotification), {{"section", std::int64_t{3}}});
  fixture.notifications.post(std::string(AppDelegate::openSettingsSectionNotification));
  fixture.notifications.post(std::string(AppDelegate::reopenOnboardingNotification));
  fixture.presenter->chosenSavedScan = "/scans/chosen.json";
  fixture.notifications.post(std::string(AppDelegate::openSavedScanNotification));
  fixture.mainQueue.drain();
  // The asked-for picker opens even while a volume is tracked; the guide shows every topic.
  EXPECT_EQ(fixture.presenter->shown, (Steps{"picker", "settings safety", "featureGuide 11"}));
  EXPECT_EQ(fixture.factory->steps.back(), "openSavedScan /scans/chosen.json");
}

struct TerminationFixture : DelegateFixture {
  TerminationFixture() { delegate->applicationDidFinishLaunching(); }
};

TEST(AppDelegateTermination, ShutdownRunsInOrderAndRepliesWhenItEnds) {
  TerminationFixture fixture;
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::later);
  fixture.mainQueue.drain();
  const Steps tail(fixture.factory->steps.end() - 2, fixture.factory->steps.end());
  EXPECT_EQ(tail, (Steps{"cli.stop", "coordinator.shutDown"}));
  EXPECT_EQ(fixture.terminations, 0);
  fixture.factory->coordinator->pendingShutDown();
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
  EXPECT_EQ(fixture.clock.pendingTaskCount(), 0U) << "the timeout is cancelled";
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::now);
}

TEST(AppDelegateTermination, ARunningSavedScanOperationEndsBeforeTheCoordinatorShutsDown) {
  Task operationEnded;
  auto environment = DelegateFixture::launcherEnvironment();
  environment.waitForSavedScanOperations = [&operationEnded](Task available) { operationEnded = std::move(available); };
  DelegateFixture fixture(std::move(environment));
  fixture.delegate->applicationDidFinishLaunching();
  fixture.delegate->applicationShouldTerminate();
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.factory->steps.back(), "cli.stop") << "the coordinator waits for the save or open";
  ASSERT_TRUE(operationEnded);
  operationEnded();
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.factory->steps.back(), "coordinator.shutDown");
}

TEST(AppDelegateTermination, SlowShutdownIsAnsweredAfterFiveSecondsAndLeftRunning) {
  TerminationFixture fixture;
  fixture.delegate->applicationShouldTerminate();
  fixture.mainQueue.drain();
  fixture.clock.advance(std::chrono::milliseconds(4'999));
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 0);
  fixture.clock.advance(std::chrono::milliseconds(1));
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
  // The work goes on; its late end replies nothing more.
  fixture.factory->coordinator->pendingShutDown();
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
}

TEST(AppDelegateTermination, TwoRequestsRunOneShutdownAndOneReply) {
  TerminationFixture fixture;
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::later);
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::later);
  fixture.mainQueue.drain();
  EXPECT_EQ(std::ranges::count(fixture.factory->steps, "coordinator.shutDown"), 1);
  fixture.clock.advance(std::chrono::seconds(10));
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
}

TEST(AppDelegateTermination, QuitBeforeTheServiceGraphRepliesAtOnceAndIgnoresLateRequests) {
  DelegateFixture fixture;
  fixture.delegate->requestQuit();
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
  fixture.delegate->openSavedScans({"/scans/late.json"});
  EXPECT_EQ(std::ranges::count(fixture.presenter->closed, "featureGuide"), 0) << "a saved scan after quitting began is ignored";
  fixture.delegate->requestQuit();  // answered now: the event loop is told again, harmlessly
  EXPECT_EQ(fixture.terminations, 2);
}

TEST(AppDelegateTermination, WillTerminateStopsTheServiceAgainAndDiscardsRecoverySettings) {
  TerminationFixture fixture;
  fixture.delegate->applicationWillTerminate();
  EXPECT_EQ(fixture.factory->steps.back(), "cli.stop");
  EXPECT_EQ(fixture.recoveryDiscards, 1);
}

}  // namespace
}  // namespace quorrel

namespace quorrel {
namespace {

TEST(AppDelegateAnalytics, StartsTheMadeServiceAndFallsBackWhenItCannotBeMade) {
  {
    auto environment = DelegateFixture::launcherEnvironment();
    environment.makeAnalytics = [] {
      return std::expected<AnalyticsRuntime::Components, AnalyticsRuntimeError>(
          std::unexpected(AnalyticsRuntimeError{AnalyticsRuntimeErrorCode::noDataFolder, {}, {}}));
    };
    DelegateFixture fixture(environment);
    fixture.delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(fixture.delegate->analyticsController()->hasService());
    EXPECT_TRUE(fixture.delegate->analyticsController()->isEnabled());
  }
  testing::TemporaryDirectory store;
  const BundleInfo bundle(nlohmann::json::object());
  MainQueue* mainQueue = nullptr;
  auto environment = DelegateFixture::launcherEnvironment();
  environment.makeAnalytics = [&] {
    AnalyticsRuntime::Inputs inputs;
    inputs.bundle = &bundle;
    inputs.storeDirectory = store.path();
    inputs.collectionEnabled = true;
    inputs.mainQueue = mainQueue;
    return AnalyticsRuntime::makeComponents(std::move(inputs));
  };
  DelegateFixture fixture(environment);
  mainQueue = &fixture.mainQueue;
  fixture.delegate->applicationDidFinishLaunching();
  const auto controller = fixture.delegate->analyticsController();
  ASSERT_TRUE(controller->hasService());
  // The launch is the first event recorded while collecting.
  EXPECT_TRUE(fixture.mainQueue.drainUntil([&] { return controller->snapshot().pending.size() == 1; },
                                           std::chrono::seconds(20)));
}

}  // namespace
}  // namespace quorrel
