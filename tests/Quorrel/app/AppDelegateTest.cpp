/*
 * Drives the app delegate through launch, requests, the feature guide and quitting, with fakes in
 * place of services and windows. The factory and the services it makes write to one shared step
 * log, which shows their order across objects; the presenter keeps separate lists of what was
 * shown and closed. Some callbacks are answered at once and others are held until the test runs
 * them, which lets a test act in between. Work the delegate puts on the main queue runs when the
 * test drains it, and timeouts pass when the manual clock is advanced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorrel/app/AppDelegate.h"
#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/bundle/BundleInfo.h"
#include "tests/platform/fs/TemporaryDirectory.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using Steps = std::vector<std::string>;

// Stands for the scanning side of the app. It answers every request at once except shutDown, whose
// completion the test has to run itself.
struct FakeCoordinator final : LaunchedCoordinator {
  explicit FakeCoordinator(Steps& log) : steps(log) {}
  void shutDown(Task done) override {
    steps.push_back("coordinator.shutDown");
    // A test ends the shutdown by calling this, or leaves it uncalled to play one that hangs.
    pendingShutDown = std::move(done);
  }
  void openScanTarget(const std::string& folder, std::function<void(std::optional<std::string>)> done) override {
    steps.push_back("open " + folder);
    // Any path starting with /missing fails with this message; every other path succeeds, which an
    // empty result stands for.
    done(folder.starts_with("/missing") ? std::optional<std::string>("Choose an existing directory to scan.")
                                        : std::nullopt);
  }
  bool tracksAnyVolume() const override { return tracksVolume; }
  bool hasSavedScanViewer() const override { return false; }
  std::optional<std::string> authorizationErrorMessage() const override { return authorizationMessage; }
  void openSavedScan(const std::string& path, std::function<void(bool)> opened) override {
    // The step is logged before the answer, so an attempt that fails still appears in the log.
    steps.push_back("openSavedScan " + path);
    opened(savedScansOpen);
  }
  SoftwareUpdateSnapshot softwareUpdateSnapshot() const override { return updates; }
  bool hasHandle(const std::string& rootPath) const override { return handled.contains(rootPath); }
  void startWatching(const VolumeInfo& volume) override { steps.push_back("watch " + volume.rootURL); }
  void openViewer(const VolumeInfo& volume) override { steps.push_back("viewer " + volume.rootURL); }
  void stopWatching(const VolumeInfo& volume) override { steps.push_back("stopWatching " + volume.rootURL); }
  void sampleLiveWatchPerformance(std::function<void(std::vector<WatchPerformanceSnapshot>)> sampled) override {
    sampled(liveWatches);
  }
  void showMemoryTimelineWindow() override { steps.push_back("memoryTimeline"); }

  // Refers to the factory's own log, so the factory has to outlive this object.
  Steps& steps;
  SoftwareUpdateSnapshot updates;
  // Root paths reported as already having a scan; a guide choice for one of them must start
  // nothing.
  std::set<std::string> handled;
  std::vector<WatchPerformanceSnapshot> liveWatches;
  Task pendingShutDown;
  bool tracksVolume = false;
  bool savedScansOpen = true;
  std::optional<std::string> authorizationMessage;
};

struct FakeCommandLineService final : CommandLineServiceControl {
  explicit FakeCommandLineService(Steps& log) : steps(log) {}
  void stop(Task done) override {
    steps.push_back("cli.stop");
    // Completes inside the call, so a quit goes on to the next stage without waiting here.
    done();
  }
  Steps& steps;
};

struct FakeStatusMenu final : StatusMenuPresence {
  explicit FakeStatusMenu(Steps& log) : steps(log) {}
  void setVisible(bool) override {}
  void requestUpdateCheck() override { steps.push_back("checkForUpdates"); }
  Steps& steps;
};

// Logs each service as it is made, which is how tests check the order of the launch, and keeps
// hold of what they need to steer afterwards.
struct FakeFactory final : AppServiceFactory {
  void migrateSettings() override { steps.push_back("migrateSettings"); }
  std::shared_ptr<LaunchedCoordinator> startCoordinator(const CoordinatorRequest& request) override {
    // Gives texts such as "coordinator direct protected", so one comparison covers the
    // distribution mode, the crash-loop setting and the position in the launch.
    steps.push_back(std::string("coordinator ") + std::string(rawValue(request.distributionMode)) +
                    (request.scanCrashLoopProtection ? " protected" : " unprotected"));
    // Stays null until the launch asks for a coordinator, so tests set its fields after
    // applicationDidFinishLaunching.
    coordinator = std::make_shared<FakeCoordinator>(steps);
    return coordinator;
  }
  std::shared_ptr<CommandLineServiceControl> startCommandLineService(LaunchedCoordinator&) override {
    steps.push_back("cli");
    return std::make_shared<FakeCommandLineService>(steps);
  }
  std::unique_ptr<StatusMenuPresence> makeStatusMenu(StatusMenuActions actions) override {
    steps.push_back("statusMenu");
    // Keeping the actions lets a test play the user's part in the tray menu by calling them
    // directly.
    statusMenuActions = std::move(actions);
    return std::make_unique<FakeStatusMenu>(steps);
  }
  std::unique_ptr<PresentationModeController> followPresentationMode(StatusMenuPresence&) override {
    steps.push_back("presentationMode");
    // No controller is made, so launching has to work with a null one.
    return nullptr;
  }
  void setDockIcon() override { steps.push_back("dockIcon"); }

  Steps steps;
  std::shared_ptr<FakeCoordinator> coordinator;
  StatusMenuActions statusMenuActions;
};

// Records window requests as short texts instead of opening anything, and answers questions at
// once from the fields below.
struct FakePresenter final : LaunchSurfacePresenter {
  void showScanLocationPicker() override { shown.push_back("picker"); }
  void closeScanLocationPicker() override { closed.push_back("picker"); }
  void showFeatureGuide(std::shared_ptr<OnboardingViewModel> model) override {
    // Joins the mode and the number of topics, as in "initialSetup 2" or "featureGuide 11", so a
    // test sees which guide came and how much it offers.
    shown.push_back((model->presentationMode == OnboardingPresentationMode::initialSetup ? "initialSetup "
                                                                                          : "featureGuide ") +
                    std::to_string(model->topics.size()));
  }
  void closeFeatureGuide() override { closed.push_back("featureGuide"); }
  void confirmWholeVolumeWatch(std::function<void(bool)> answered) override {
    shown.push_back("confirmWholeVolume");
    answered(confirmsWholeVolume);
  }
  bool hasVisibleWindow() const override { return visibleWindow; }
  bool bringLastWindowToFront() override {
    // "front" is logged when there is a window to raise; the false result otherwise tells the
    // delegate that nothing came forward.
    if (visibleWindow) {
      shown.push_back("front");
    }
    return visibleWindow;
  }
  void showAlert(const std::string& message, const std::string& informativeText, Task dismissed) override {
    shown.push_back("alert " + message + ": " + informativeText);
    // Dismissed within the call, so code waiting for the alert to close continues straight away.
    dismissed();
  }

  void chooseSavedScan(std::function<void(std::optional<std::string>)> chosen) override { chosen(chosenSavedScan); }
  void openSettings(std::optional<SettingsSection> section) override {
    // A request that names no section is logged as "settings unchanged".
    shown.push_back("settings " + std::string(section ? rawValue(*section) : "unchanged"));
  }
  void showFeedbackComposer() override { shown.push_back("feedback"); }
  void hideWindows() override { shown.push_back("hide"); }

  Steps shown;
  Steps closed;
  bool visibleWindow = false;
  bool confirmsWholeVolume = true;
  std::optional<std::string> chosenSavedScan;
};

// Owns everything a delegate needs and builds one without launching it, so a test can act before
// the service graph exists. The delegate is declared last and so released first, before the queue,
// clock and notification centre it was given.
struct DelegateFixture {
  explicit DelegateFixture(AppDelegateEnvironment environment = launcherEnvironment()) {
    // These lambdas capture this fixture's address, so it must not be copied or moved once built.
    // The three settings here replace whatever the caller put in the environment.
    environment.terminate = [this] { ++terminations; };
    environment.discardRecoveryPreferences = [this] { ++recoveryDiscards; };
    environment.notifications = &notifications;
    delegate = AppDelegate::make(std::move(environment), factory, presenter, mainQueue, clock);
  }

  // Describes an ordinary later start from the launcher: the first-run marker exists, no topics
  // are pending and the volume list is empty and answered at once. Launching with it shows the
  // picker without draining the queue.
  static AppDelegateEnvironment launcherEnvironment() {
    AppDelegateEnvironment environment;
    environment.origin = ApplicationLaunchOrigin::launchServices;
    environment.firstRunMarkerExists = [] { return true; };
    environment.pendingTopics = [] { return std::vector<FeatureGuideTopic>{}; };
    environment.listVolumes = [](std::function<void(std::vector<VolumeInfo>)> listed) { listed({}); };
    return environment;
  }

  // Differs in the origin alone. With a tray present, such a launch holds its first window back.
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
  // Counts calls to the terminate hook, so tests can tell one reply from two.
  int terminations = 0;
  int recoveryDiscards = 0;
};

// Each row gives the full step list, so an extra, absent or misplaced service fails. Recovery
// leaves the steps as they are and shows up in the analytics check further down.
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
    // A new fixture for each row starts with an empty log, so steps cannot carry over from the row
    // before.
    DelegateFixture fixture(environment);
    fixture.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(fixture.factory->steps, entry.expected) << entry.name;
    EXPECT_EQ(fixture.delegate->hasCommandLineService(), entry.mode != DistributionMode::appStore) << entry.name;
    ASSERT_TRUE(fixture.delegate->analyticsController()) << entry.name;
    // A controller exists in every build, but this environment supplies no makeAnalytics, so there
    // is no service behind it.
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

// A launch from a terminal with a tray waits with its window until the user shows interest by
// opening the menu.
TEST(AppDelegateFirstSurfaces, StatusMenuClosedWithoutActionShowsTheDeferredSurfaceOnce) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  fixture.delegate->applicationDidFinishLaunching();
  EXPECT_TRUE(fixture.presenter->shown.empty());
  EXPECT_TRUE(fixture.delegate->firstInteractionSurfacesPending());

  // The argument tells whether the user chose something; false means the menu was merely opened
  // and closed.
  fixture.factory->statusMenuActions.menuInteractionEnded(false);
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
  fixture.factory->statusMenuActions.menuInteractionEnded(false);
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
}

// Choosing a menu action shows the user has found the app, so the waiting window is dropped and
// not just put off.
TEST(AppDelegateFirstSurfaces, StatusMenuActionDropsTheDeferredSurfaceForGood) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  fixture.delegate->applicationDidFinishLaunching();
  fixture.factory->statusMenuActions.scanLocation();  // the picker the user asked for
  // Would bring the deferred picker had the action not dropped it; the second call shows it does
  // not come back later either.
  fixture.factory->statusMenuActions.menuInteractionEnded(false);
  fixture.factory->statusMenuActions.menuInteractionEnded(false);
  fixture.delegate->reopen();
  // Only the asked-for picker, then the reopen's (no window is visible); never the deferred one.
  EXPECT_EQ(fixture.presenter->shown, (Steps{"picker", "picker"}));
  EXPECT_FALSE(fixture.delegate->firstInteractionSurfacesPending());
}

TEST(AppDelegateFirstSurfaces, SavedScansHandedToTheLaunchWinAndOpenOnlyOnceTheGraphExists) {
  DelegateFixture fixture;
  LaunchRequest request;
  request.savedScans = {"/scans/a.json", "relative-is-dropped"};
  // Nothing can open the file yet, so the path is stored. The relative one is refused on arrival,
  // which leaves one pending path.
  fixture.delegate->openSavedScans(request.savedScans);  // before launching finished
  EXPECT_EQ(fixture.delegate->savedScanOpenRequests().pendingPaths().size(), 1U);
  fixture.delegate->applicationDidFinishLaunching();
  // A waiting saved scan takes the place of the picker this launch would otherwise show.
  EXPECT_TRUE(fixture.presenter->shown.empty());
  EXPECT_EQ(fixture.factory->steps.back(), "presentationMode");
  // The opening is queued on the main queue, so "presentationMode" stays the last step until it is
  // drained.
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.factory->steps.back(), "openSavedScan /scans/a.json");
  EXPECT_FALSE(fixture.delegate->savedScanOpenRequests().hasPendingWork());
}

TEST(AppDelegateFirstSurfaces, SavedScanThatFailsShowsTheCoordinatorsReasonOrTheAdvice) {
  DelegateFixture fixture;
  fixture.delegate->applicationDidFinishLaunching();
  // The first failure comes with no authorization message and gets the general advice; the second
  // has one set, which replaces the advice in the alert.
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

TEST(AppDelegateFirstSurfaces, LaterLaunchesOpenFoldersOrBringTheAppToTheFront) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  LaunchRequest first;
  // A folder given at launch is opened directly, so this launch shows no picker.
  first.folders = {"/data"};
  fixture.delegate->applicationDidFinishLaunching(first);
  EXPECT_EQ(fixture.factory->steps.back(), "open /data");
  EXPECT_TRUE(fixture.presenter->shown.empty());

  // With no window open the picker comes, even while a closed window's scan is kept.
  fixture.factory->coordinator->tracksVolume = true;
  fixture.delegate->handleLaunchRequest({});
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
  // The same empty request now finds a window and raises it instead of opening the picker again.
  fixture.presenter->visibleWindow = true;
  fixture.delegate->handleLaunchRequest({});
  EXPECT_EQ(fixture.presenter->shown, (Steps{"picker", "front"}));
}

TEST(AppDelegateFirstSurfaces, AFolderThatCannotBeOpenedIsToldInAnAlert) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  LaunchRequest launch;
  // The failing folder comes before a good one and yields one alert, with nothing shown for the
  // second.
  launch.folders = {"/missing/at-launch", "/data"};
  fixture.delegate->applicationDidFinishLaunching(launch);
  LaunchRequest later;
  later.folders = {"/missing/la\x1b[2Jter"};
  fixture.delegate->handleLaunchRequest(later);
  // The path reads as its user typed it, a control shown as its escape.
  EXPECT_EQ(fixture.presenter->shown,
            (Steps{"alert “/missing/at-launch” could not be opened: Choose an existing directory to scan.",
                   "alert “/missing/la\\u{1B}[2Jter” could not be opened: Choose an existing directory to scan."}));
}

// Without a tray nothing could ask for a deferred window later, and a closed last window would
// leave nothing on screen.
TEST(AppDelegateWithoutTray, EveryLaunchShowsItsFirstWindow) {
  struct Case {
    const char* name;
    bool firstRun;
    ApplicationLaunchTrigger trigger;
    Steps shown;
  };
  // The initial setup has 2 topics here although the environment lists none as pending, so its
  // topics do not come from that list.
  const std::vector<Case> cases{
      {"a first run from a terminal", true, ApplicationLaunchTrigger::user, {"initialSetup 2"}},
      {"a later run from a terminal", false, ApplicationLaunchTrigger::user, {"picker"}},
      {"an autostart", false, ApplicationLaunchTrigger::automatic, {"picker"}},
  };
  for (const Case& entry : cases) {
    auto environment = DelegateFixture::commandLineEnvironment();
    environment.statusItemShows = [] { return false; };
    environment.trigger = entry.trigger;
    // The marker exists exactly when this is not a first run. The flag is copied into the lambda,
    // so it does not depend on the table row.
    environment.firstRunMarkerExists = [firstRun = entry.firstRun] { return !firstRun; };
    DelegateFixture fixture(environment);
    fixture.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(fixture.presenter->shown, entry.shown) << entry.name;
    EXPECT_FALSE(fixture.delegate->firstInteractionSurfacesPending()) << entry.name;
  }
}

TEST(AppDelegateWithoutTray, TheLastWindowClosedBringsThePickerAndThePickerDismissedQuits) {
  bool trayShows = false;
  auto environment = DelegateFixture::commandLineEnvironment();
  // Read by reference at each call, so the test can make the tray come and go while the delegate
  // runs. The variable is declared before the fixture and outlives it.
  environment.statusItemShows = [&trayShows] { return trayShows; };
  DelegateFixture fixture(environment);
  fixture.delegate->applicationDidFinishLaunching();
  // Removes the picker from the launch, so what follows counts only the pickers noWindowLeft
  // brings.
  fixture.presenter->shown.clear();

  fixture.delegate->noWindowLeft(false);
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
  trayShows = true;  // the tray icon stays: nothing to do
  // True says the window just closed was the picker. With a tray icon the app stays reachable, so
  // it keeps running.
  fixture.delegate->noWindowLeft(true);
  EXPECT_FALSE(fixture.delegate->hasTerminationStarted());
  trayShows = false;
  // The same call without a tray starts quitting: another picker would only come back after the
  // user had dismissed it.
  fixture.delegate->noWindowLeft(true);
  EXPECT_TRUE(fixture.delegate->hasTerminationStarted());
  EXPECT_EQ(fixture.presenter->shown, Steps{"picker"});
}

TEST(AppDelegateRequests, PostedRequestsOpenTheirWindowsAndMalformedOnesNothing) {
  DelegateFixture fixture(DelegateFixture::commandLineEnvironment());
  fixture.delegate->applicationDidFinishLaunching();
  fixture.factory->coordinator->tracksVolume = true;
  fixture.notifications.post(std::string(chooseScanLocationNotification));
  fixture.notifications.post(std::string(settings_notifications::openSettingsSectionRequested), {{"section", std::string("safety")}});
  // Section names are matched with their case, so "Safety" opens nothing. The two posts after it
  // carry a number instead of a text and no section at all, and are ignored as well.
  fixture.notifications.post(std::string(settings_notifications::openSettingsSectionRequested), {{"section", std::string("Safety")}});
  fixture.notifications.post(std::string(settings_notifications::openSettingsSectionRequested), {{"section", std::int64_t{3}}});
  fixture.notifications.post(std::string(settings_notifications::openSettingsSectionRequested));
  fixture.notifications.post(std::string(reopenOnboardingNotification));
  fixture.presenter->chosenSavedScan = "/scans/chosen.json";
  fixture.notifications.post(std::string(openSavedScanNotification));
  // Queued work has to run before the check, since the saved scan is opened from the main queue.
  fixture.mainQueue.drain();
  // The asked-for picker opens even while a volume is tracked; the guide shows every topic.
  EXPECT_EQ(fixture.presenter->shown, (Steps{"picker", "settings safety", "featureGuide 11"}));
  EXPECT_EQ(fixture.factory->steps.back(), "openSavedScan /scans/chosen.json");
}

TEST(AppDelegateMenuCommands, BeforeTheServiceGraphOnlyTheGuideHelpAndQuitAct) {
  auto environment = DelegateFixture::launcherEnvironment();
  environment.hasSettingsWindow = true;
  environment.provisionalUpdateSnapshot = [] { return SoftwareUpdateSnapshot{SoftwareUpdateVisibility::omitted, {}}; };
  DelegateFixture fixture(environment);
  std::vector<std::string> anchors;
  // The opener is shared by the whole process and this one writes to a local vector, so it is
  // replaced before the test returns.
  HelpRouter::setOpener([&](std::string_view anchor, std::string_view) { anchors.emplace_back(anchor); });
  int guides = 0;
  // The guide command shows itself as a posted request, which this observer counts; the presenter
  // has shown nothing when the check is made.
  const auto guideRequests = fixture.notifications.addObserver(std::string(reopenOnboardingNotification),
                                                               [&](const Notification&) { ++guides; });
  EXPECT_FALSE(fixture.delegate->mainMenuInputs().hasMenuBarController);
  EXPECT_EQ(fixture.delegate->mainMenuInputs().updates.visibility, SoftwareUpdateVisibility::omitted);
  // Going through every command but three means a newly added one is tried here too. Quit is kept
  // for the end, since it would begin termination while other commands were still to come.
  for (const auto command : allCases<AppMenuCommand>()) {
    if (command != AppMenuCommand::quit && command != AppMenuCommand::hide &&
        command != AppMenuCommand::sendFeedback) {
      fixture.delegate->performMenuCommand(command);
    }
  }
  HelpRouter::setOpener([](std::string_view, std::string_view) {});
  EXPECT_TRUE(fixture.presenter->shown.empty());
  EXPECT_EQ(fixture.factory->steps, Steps{});
  EXPECT_EQ(guides, 1);
  EXPECT_EQ(anchors, (std::vector<std::string>{"quorrel-help", "read-only-mode", "keyboard-shortcuts", "privacy",
                                               "privacy-policy", "support"}));
  // With no services to stop, quitting needs no shutdown: one drain brings the single terminate
  // call.
  fixture.delegate->performMenuCommand(AppMenuCommand::quit);
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
}

TEST(AppDelegateMenuCommands, OnceServicesExistCommandsReachTheirWindows) {
  DelegateFixture fixture;
  fixture.delegate->applicationDidFinishLaunching();
  fixture.factory->coordinator->tracksVolume = true;  // a viewer is open
  fixture.factory->coordinator->updates = SoftwareUpdateSnapshot{SoftwareUpdateVisibility::visible, {}};
  // Drops the picker shown by the launch, so the one expected below must come from the
  // scanLocation command.
  fixture.presenter->shown.clear();
  fixture.presenter->chosenSavedScan = "/scans/chosen.json";
  for (const auto command : {AppMenuCommand::scanLocation, AppMenuCommand::openSavedScan, AppMenuCommand::about,
                             AppMenuCommand::settings, AppMenuCommand::checkForUpdates, AppMenuCommand::memoryTimeline,
                             AppMenuCommand::sendFeedback, AppMenuCommand::hide}) {
    fixture.delegate->performMenuCommand(command);
  }
  fixture.mainQueue.drain();
  // The picker opens though a viewer is open; the settings window is not built, so neither
  // About nor Settings opens anything.
  EXPECT_EQ(fixture.presenter->shown, (Steps{"picker", "feedback", "hide"}));
  // These are counted instead of compared as a sequence, because the saved scan runs from the
  // queue and so later than commands that act directly.
  EXPECT_TRUE(std::ranges::count(fixture.factory->steps, "openSavedScan /scans/chosen.json") == 1);
  EXPECT_TRUE(std::ranges::count(fixture.factory->steps, "checkForUpdates") == 1);
  EXPECT_TRUE(std::ranges::count(fixture.factory->steps, "memoryTimeline") == 1);
  const MainMenuInputs inputs = fixture.delegate->mainMenuInputs();
  EXPECT_TRUE(inputs.hasMenuBarController);
  EXPECT_TRUE(inputs.hasMemoryTimelineWindow);
  EXPECT_FALSE(inputs.hasSettingsWindow);
}

// A first run (no marker, every topic new) from the launcher, with settings of its own.
struct FirstRunFixture {
  // The lambdas below point at this object, so it has to stay where it was built. With
  // writesSucceed false, neither the marker nor the guide's progress can be stored.
  explicit FirstRunFixture(bool writesSucceed = true) {
    auto environment = DelegateFixture::launcherEnvironment();
    environment.defaults = defaults;
    // Ties the marker to the counter: a test that sets markerWrites to 1 before launching gets a
    // later run instead of a first one.
    environment.firstRunMarkerExists = [this] { return markerWrites > 0; };
    environment.pendingTopics = [] {
      const auto topics = allCases<FeatureGuideTopic>();
      return std::vector<FeatureGuideTopic>(topics.begin(), topics.end());
    };
    environment.writeFirstRunMarker = [this, writesSucceed]() -> std::expected<void, FileError> {
      if (!writesSucceed) {
        return std::unexpected(FileError{EACCES, "create", "/denied/onboarded.marker"});
      }
      ++markerWrites;
      return {};
    };
    // A store without a folder has nowhere to keep progress, which plays the failing case.
    environment.featureGuideProgress = std::make_shared<const FeatureGuideProgressStore>(
        writesSucceed ? std::optional(progressFolder.path()) : std::nullopt);
    environment.listVolumes = [this](std::function<void(std::vector<VolumeInfo>)> listed) {
      // The answer is held, so a test can act while volumes are still being listed. Each new
      // listing replaces the held callback, and a test has to call it again for each one.
      pendingListing = std::move(listed);
    };
    // Built in place inside the optional, since the delegate's lambdas hold the fixture's address
    // and a move would leave them pointing elsewhere.
    fixture.emplace(environment);
  }
  bool setting(const BoolSetting& key) const { return SettingsStore::read(*defaults, key); }

  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("first-run", {});
  testing::TemporaryDirectory progressFolder;
  int markerWrites = 0;
  std::function<void(std::vector<VolumeInfo>)> pendingListing;
  std::optional<DelegateFixture> fixture;
};

// Declining still leaves a careful state behind: read-only mode goes on and no marker is written,
// so the setup is not recorded as done.
TEST(AppDelegateFeatureGuide, NeverOnAFirstRunSuppressesPromptsTurnsReadOnlyOnAndOpensThePicker) {
  FirstRunFixture firstRun;
  auto& fixture = *firstRun.fixture;
  fixture.delegate->applicationDidFinishLaunching();
  // The initial setup appears while the volume listing is still unanswered, so a first run does
  // not wait for it.
  EXPECT_EQ(fixture.presenter->shown, Steps{"initialSetup 2"});
  fixture.delegate->featureGuide()->never();
  EXPECT_TRUE(firstRun.setting(settings::featureGuideSuppressAutomaticPrompts));
  EXPECT_TRUE(firstRun.setting(settings::safeModeEnabled));
  EXPECT_EQ(firstRun.markerWrites, 0);
  EXPECT_EQ(fixture.presenter->shown, (Steps{"initialSetup 2", "picker"}));
  EXPECT_EQ(fixture.presenter->closed, Steps{"featureGuide"});
  EXPECT_EQ(fixture.delegate->featureGuide(), nullptr);
}

TEST(AppDelegateFeatureGuide, FinishingTheInitialSetupRecordsItEvenWhenWritesFailAndOpensThePicker) {
  // A failed write must not trap the user in the setup: the settings and the picker are the same
  // in both passes, and just the marker and the stored progress differ.
  for (const bool writesSucceed : {true, false}) {
    FirstRunFixture firstRun(writesSucceed);
    auto& fixture = *firstRun.fixture;
    fixture.delegate->applicationDidFinishLaunching();
    const auto guide = fixture.delegate->featureGuide();
    ASSERT_NE(guide, nullptr);
    guide->filesystemAccessMode = FilesystemAccessMode::cleanupEnabled;
    // The third advance completes the setup by itself; the test does not call finish.
    for (int step = 0; step < 3; ++step) {
      guide->advance();
    }
    EXPECT_EQ(firstRun.markerWrites, writesSucceed ? 1 : 0);
    EXPECT_TRUE(SettingsStore::read(*firstRun.defaults, settings::firstRunAccessModeChosen));
    // Choosing cleanup is what turns read-only mode off.
    EXPECT_FALSE(firstRun.setting(settings::safeModeEnabled));
    EXPECT_EQ(firstRun.defaults->boolValue(settings::firstScanLessonPendingKey), true);
    EXPECT_EQ(fixture.presenter->shown, (Steps{"initialSetup 2", "picker"})) << writesSucceed;
    if (writesSucceed) {
      // Read through a new store, so the answer comes from disk. All topics count as seen,
      // although the setup showed just 2 of them.
      EXPECT_TRUE(FeatureGuideProgressStore(firstRun.progressFolder.path())
                      .pendingTopics(allCases<FeatureGuideTopic>())
                      .empty());
    }
  }
}

TEST(AppDelegateFeatureGuide, FirstScanLessonIsArmedOnlyWhenNeverDecided) {
  FirstRunFixture firstRun;
  // A stored false means the lesson was already decided. Finishing the setup sets the key to true
  // when it has no value, as the test before this one shows, but leaves this false alone.
  firstRun.defaults->set(settings::firstScanLessonPendingKey, false);
  auto& fixture = *firstRun.fixture;
  fixture.delegate->applicationDidFinishLaunching();
  fixture.delegate->featureGuide()->filesystemAccessMode = FilesystemAccessMode::readOnly;
  for (int step = 0; step < 3; ++step) {
    fixture.delegate->featureGuide()->advance();
  }
  EXPECT_EQ(firstRun.defaults->boolValue(settings::firstScanLessonPendingKey), false);
}

TEST(AppDelegateFeatureGuide, SeeingThePrivacyTopicAcknowledgesTheDisclosureAndKeepsCollectionOffWhenSwitchedOff) {
  for (const bool switchedOff : {false, true}) {
    FirstRunFixture firstRun;
    // Written before the launch, as a user's earlier choice would be. Without it the setting reads
    // as on, which the first pass expects to remain.
    if (switchedOff) {
      firstRun.defaults->set(settings::analyticsCollectionEnabled.key, false);
    }
    auto& fixture = *firstRun.fixture;
    fixture.delegate->applicationDidFinishLaunching();
    const auto guide = fixture.delegate->featureGuide();
    guide->filesystemAccessMode = FilesystemAccessMode::readOnly;
    guide->advance();
    guide->advance();
    EXPECT_FALSE(firstRun.setting(settings::analyticsDisclosureAcknowledged)) << "only the privacy topic counts";
    // The third advance moves past the privacy topic, and that is when the disclosure counts as
    // seen.
    guide->advance();
    EXPECT_TRUE(firstRun.setting(settings::analyticsDisclosureAcknowledged));
    EXPECT_EQ(firstRun.setting(settings::analyticsCollectionEnabled), !switchedOff);
  }
}

TEST(AppDelegateFeatureGuide, SavedScanAskedForWhileVolumesAreListedWinsOverTheNewTopicsGuide) {
  FirstRunFixture firstRun;
  firstRun.markerWrites = 1;  // not a first run: the new topics are offered
  auto& fixture = *firstRun.fixture;
  fixture.delegate->applicationDidFinishLaunching();
  // On a later run with new topics, the launch waits for the volume list before it shows a guide.
  ASSERT_TRUE(firstRun.pendingListing);
  fixture.delegate->openSavedScans({"/scans/a.json"});
  // The late answer finds a saved scan requested, so neither the guide nor the picker opens over
  // it.
  firstRun.pendingListing({});
  EXPECT_TRUE(fixture.presenter->shown.empty());
  EXPECT_EQ(fixture.delegate->featureGuide(), nullptr);
}

TEST(AppDelegateFeatureGuide, GuideOnRequestOffersEveryTopicAndCannotBePutOff) {
  FirstRunFixture firstRun;
  firstRun.markerWrites = 1;
  auto& fixture = *firstRun.fixture;
  fixture.delegate->applicationDidFinishLaunching();
  // Answers the launch's own listing, which opens the new-topics guide; the request below then
  // needs a listing of its own, held in the same field.
  firstRun.pendingListing({});
  fixture.notifications.post(std::string(reopenOnboardingNotification));
  fixture.mainQueue.drain();
  firstRun.pendingListing({});
  const auto guide = fixture.delegate->featureGuide();
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->topics.size(), 11U);
  EXPECT_FALSE(guide->allowsAutomaticPromptDismissal);
  // A guide the user asked for is no prompt, so declining it must not switch off later automatic
  // ones.
  guide->never();
  EXPECT_FALSE(firstRun.setting(settings::featureGuideSuppressAutomaticPrompts));
}

// Builds a volume whose path, kind and file system type vary while the rest stays fixed. The type
// matters because "nfs4" makes the guide treat it as a network volume.
VolumeInfo guideVolume(std::string path, ScanRootKind kind, std::string fileSystemType = "ext4") {
  return VolumeInfo::make(std::move(path), kind, std::nullopt, "Volume", true, false, false, true,
                          std::move(fileSystemType), std::nullopt);
}

// Each row chooses for one volume, finishes the guide and compares the coordinator steps that
// follow. Watching a whole volume needs a confirmation, while a folder does not.
TEST(AppDelegateFeatureGuide, VolumeChoicesOfTheGuideOnRequestBecomeScansAndWatches) {
  struct Case {
    const char* name;
    VolumeSelection selection;
    VolumeInfo volume;
    bool confirms;
    Steps coordinatorSteps;
    Steps presenterSteps;
    bool unmountedMeanwhile = false;
  };
  const std::vector<Case> cases{
      {"a folder is watched without a question", VolumeSelection::watchLive,
       guideVolume("/home/me", ScanRootKind::directory), true, {"watch /home/me"}, {}},
      {"a whole volume is watched once confirmed", VolumeSelection::watchLive,
       guideVolume("/data", ScanRootKind::volume), true, {"watch /data"}, {"confirmWholeVolume"}},
      {"Cancel starts nothing", VolumeSelection::watchLive, guideVolume("/data", ScanRootKind::volume), false, {},
       {"confirmWholeVolume"}},
      {"a network volume is ignored", VolumeSelection::watchLive,
       guideVolume("/mnt/share", ScanRootKind::volume, "nfs4"), true, {}, {}},
      {"a volume already scanned is left alone", VolumeSelection::watchLive, guideVolume("/", ScanRootKind::volume),
       true, {}, {}},
      {"Scan Only opens a viewer", VolumeSelection::scanOnly, guideVolume("/data", ScanRootKind::volume), true,
       {"viewer /data"}, {}},
      {"Skip stops watching after the guide on request", VolumeSelection::skip,
       guideVolume("/data", ScanRootKind::volume), true, {"stopWatching /data"}, {}},
      {"a volume unmounted while the guide was open is dropped", VolumeSelection::scanOnly,
       guideVolume("/data", ScanRootKind::volume), true, {}, {}, true},
  };
  for (const auto& entry : cases) {
    FirstRunFixture firstRun;
    firstRun.markerWrites = 1;
    auto& fixture = *firstRun.fixture;
    fixture.delegate->applicationDidFinishLaunching();
    // Marks the root volume as already scanned; the row that uses "/" then expects no second
    // watch.
    fixture.factory->coordinator->handled = {"/"};
    fixture.presenter->confirmsWholeVolume = entry.confirms;
    firstRun.pendingListing({});  // the new-topics guide, left open
    fixture.presenter->shown.clear();
    // The guide on request: its choices are applied.
    fixture.notifications.post(std::string(reopenOnboardingNotification));
    fixture.mainQueue.drain();
    firstRun.pendingListing({entry.volume});
    const auto guide = fixture.delegate->featureGuide();
    ASSERT_NE(guide, nullptr) << entry.name;
    guide->setSelection(entry.selection, entry.volume);
    // Advancing to the end does not apply the choices; that is left to finish, so the step count
    // can be taken between the two.
    while (!guide->isComplete()) {
      guide->advance();
    }
    // Remembers how long the log was, so the launch steps stay out of the comparison.
    const auto before = fixture.factory->steps.size();
    guide->finish();
    // Finishing asks for the volumes again before acting on the choices. An empty answer plays a
    // volume that was unmounted while the guide was open, and its choice is dropped.
    firstRun.pendingListing(entry.unmountedMeanwhile ? std::vector<VolumeInfo>{} : std::vector{entry.volume});
    const Steps after(fixture.factory->steps.begin() + static_cast<std::ptrdiff_t>(before),
                      fixture.factory->steps.end());
    EXPECT_EQ(after, entry.coordinatorSteps) << entry.name;
    Steps asked;
    // Keeps just the confirmation questions, since the guide itself and other windows also land in
    // this list.
    std::ranges::copy_if(fixture.presenter->shown, std::back_inserter(asked),
                         [](const std::string& step) { return step == "confirmWholeVolume"; });
    EXPECT_EQ(asked, entry.presenterSteps) << entry.name;
  }
}

// The new-topics guide comes unasked, so leaving its volume choices untouched must not stop a
// watch. In the guide on request, Skip does stop it.
TEST(AppDelegateFeatureGuide, SkipAfterTheNewTopicsGuideChangesNothing) {
  FirstRunFixture firstRun;
  firstRun.markerWrites = 1;
  auto& fixture = *firstRun.fixture;
  fixture.delegate->applicationDidFinishLaunching();
  const VolumeInfo watched = guideVolume("/data", ScanRootKind::volume);
  firstRun.pendingListing({watched});
  const auto guide = fixture.delegate->featureGuide();
  ASSERT_NE(guide, nullptr);
  while (!guide->isComplete()) {
    guide->advance();
  }
  const auto before = fixture.factory->steps.size();
  guide->finish();
  EXPECT_EQ(fixture.factory->steps.size(), before);
  EXPECT_EQ(fixture.presenter->shown.back(), "picker");
}

TEST(AppDelegateRequests, MemoryTimelineOpensThroughTheCoordinatorOnceItExists) {
  DelegateFixture fixture;
  fixture.delegate->showMemoryTimelineWindow();  // before the service graph: nothing to ask
  fixture.delegate->applicationDidFinishLaunching();
  fixture.delegate->showMemoryTimelineWindow();
  EXPECT_EQ(fixture.factory->steps.back(), "memoryTimeline");
  // One entry shows that the call made before the launch was dropped, not stored and repeated
  // afterwards.
  EXPECT_EQ(std::count(fixture.factory->steps.begin(), fixture.factory->steps.end(), "memoryTimeline"), 1);
}

// Launches in its constructor, so a quit has services to stop and cannot be answered at once.
struct TerminationFixture : DelegateFixture {
  TerminationFixture() { delegate->applicationDidFinishLaunching(); }
};

TEST(AppDelegateTermination, ShutdownRunsInOrderAndRepliesWhenItEnds) {
  TerminationFixture fixture;
  // "Later" means the real answer comes through the terminate hook once the services have stopped.
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::later);
  fixture.mainQueue.drain();
  // The command-line service stops first, so no new request reaches a coordinator that is shutting
  // down.
  const Steps tail(fixture.factory->steps.end() - 2, fixture.factory->steps.end());
  EXPECT_EQ(tail, (Steps{"cli.stop", "coordinator.shutDown"}));
  // The coordinator's completion is still held, so no reply may have been sent yet.
  EXPECT_EQ(fixture.terminations, 0);
  fixture.factory->coordinator->pendingShutDown();
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
  EXPECT_EQ(fixture.clock.pendingTaskCount(), 0U) << "the timeout is cancelled";
  // After the shutdown has ended there is nothing left to wait for, so a repeated question is
  // answered at once.
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::now);
}

TEST(AppDelegateTermination, ARunningSavedScanOperationEndsBeforeTheCoordinatorShutsDown) {
  Task operationEnded;
  auto environment = DelegateFixture::launcherEnvironment();
  // Holds the signal that saving or opening has ended, so the test can look at the delegate while
  // it waits.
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
  // One millisecond short of the limit gives no reply; the next one makes 5,000 and brings it.
  fixture.clock.advance(std::chrono::milliseconds(4'999));
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 0);
  fixture.clock.advance(std::chrono::milliseconds(1));
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
  // The work goes on; its late end replies nothing more.
  fixture.factory->coordinator->pendingShutDown();
  // The shutdown now ends after the timeout has already replied; a second reply would raise the
  // count to 2.
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
}

TEST(AppDelegateTermination, TwoRequestsRunOneShutdownAndOneReply) {
  TerminationFixture fixture;
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::later);
  // A second request joins the shutdown already under way and starts neither another one nor
  // another timer reply.
  EXPECT_EQ(fixture.delegate->applicationShouldTerminate(), TerminationReply::later);
  fixture.mainQueue.drain();
  EXPECT_EQ(std::ranges::count(fixture.factory->steps, "coordinator.shutDown"), 1);
  // The shutdown is left unfinished, so the single reply comes from the timeout, well past its 5
  // seconds.
  fixture.clock.advance(std::chrono::seconds(10));
  fixture.mainQueue.drain();
  EXPECT_EQ(fixture.terminations, 1);
}

TEST(AppDelegateTermination, QuitBeforeTheServiceGraphRepliesAtOnceAndIgnoresLateRequests) {
  DelegateFixture fixture;
  // Nothing has been launched, so there is no service to stop and the reply follows from one
  // drain.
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
  // Called without applicationShouldTerminate before it, so the service has to be stopped from
  // here as well, in case the app ends without the ordered shutdown.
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
    // A service that cannot be made leaves the controller without one, yet the user's setting
    // still reads as on: the failure is not stored as a refusal.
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
  // The queue belongs to the fixture, which cannot exist before its environment. The lambda
  // captures this pointer by reference and reads it at launch, so it must be set between building
  // the fixture and launching.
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
  // Declared after the store folder and bundle that the analytics inputs use, so it is destroyed
  // before them.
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
