/*
 * Exercises how the coordinator opens, fronts, hands over, closes and forgets viewer windows in
 * the shared and the separate arrangement. The fixture replaces the window factory and the key
 * window lookup, so each presented root yields a fake that logs its calls, and a test decides
 * which window is key. Tests usually choose the arrangement, start the coordinator, present roots
 * and drain the queue, then compare the logs with the coordinator's registry. Others register
 * viewers or hosted windows directly, to reach roots that have no scan handle or no viewer yet.
 */
#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"
#include "tests/Quorrel/coordinator/FakeViewer.h"

namespace quorrel::testing {
namespace {

using namespace std::chrono_literals;

// Viewers are fakes with a window each; the key window is whatever the test says it is.
class AppCoordinatorViewerWindowsTest : public CoordinatorFixture {
 protected:
  AppCoordinatorViewerWindowsTest() {
    // Stands in for the real window factory. The request is read for its actor and path first,
    // since it is moved into `requests` at the end.
    services.makeViewerWindow = [this](ViewerWindowRequest request) {
      auto viewer = std::make_shared<FakeViewer>(request.actor, request.rootPath);
      // Every viewer starts with a window object of its own, so equal identities later mean that a
      // window was handed over.
      viewer->window = std::make_shared<int>(static_cast<int>(made.size()));
      // The left edge tells the windows apart: the first is made while `made` is empty and sits at
      // 0, the third at 20. A frame taken over from another window is therefore recognisable.
      viewer->frame = {10.0 * static_cast<double>(made.size()), 20, 1360, 840};
      made.push_back(viewer);
      requests.push_back(std::move(request));
      return viewer;
    };
    // Reads the field at the time of the call, so a test can change the key window after the
    // coordinator has started.
    services.keyWindow = [this] { return keyWindow; };
  }

  // Presents the root and finishes the queued work before looking the viewer up. The returned
  // reference stays valid after the coordinator drops the viewer, because `made` shares ownership
  // of it; it ends when a test clears `made`.
  FakeViewer& present(const std::string& root) {
    coordinator->presentViewerWindow(localFolder(root), AnalyticsEvent::ScanSource::menu, std::nullopt);
    queue.drain();
    return viewer(root);
  }
  FakeViewer& viewer(const std::string& root) {
    // `at` throws when the root has no registered viewer. The cast needs no check, as the viewers
    // registered in these tests are all fakes.
    return static_cast<FakeViewer&>(*coordinator->viewerWindows().viewers().at(root));
  }
  std::vector<std::string> openRoots() const {
    std::vector<std::string> roots;
    for (const OpenViewerDescriptor& open : coordinator->viewerWindows().openViewers()) {
      roots.push_back(open.id);
    }
    return roots;
  }
  // Stores the arrangement as the settings window does, announcing it once the coordinator runs.
  void separateWindows(bool separate) {
    // Stored before it is announced, so whoever reacts to the notification reads the new value.
    SettingsStore::setSeparateWindowPerVolume(separate, *services.defaults);
    notifications.post(std::string(settings_notifications::viewerWindowModeChanged));
  }
  // True if the name is in either log, the viewer's or its window's. It says nothing of how often
  // or in which order, so tests that care compare the logs themselves.
  static bool called(const FakeViewer& viewer, const std::string& call) {
    return std::ranges::find(viewer.calls, call) != viewer.calls.end() ||
           std::ranges::find(viewer.windowCalls, call) != viewer.windowCalls.end();
  }
  // A placeholder or forgotten-scan window of `root`.
  static std::shared_ptr<FakeViewer> hostedWindow(const std::string& root) {
    // Has no actor, as no scan stands behind such a window.
    auto hosted = std::make_shared<FakeViewer>(nullptr, root);
    hosted->window = std::make_shared<int>(-1);
    // Differs in size from the 1360 by 840 of the factory's windows, so a viewer that inherits it
    // can be told from one that kept its own frame.
    hosted->frame = {5, 6, 1200, 700};
    return hosted;
  }

  // Filled together with `requests`, so one index gives a viewer and the request it came from,
  // until a test clears this list alone.
  std::vector<std::shared_ptr<FakeViewer>> made;
  std::vector<ViewerWindowRequest> requests;
  // Null while no window is key.
  HostedWindowIdentity keyWindow = nullptr;
};

TEST_F(AppCoordinatorViewerWindowsTest, SharedArrangementHandsTheKeyWindowToTheNewRoot) {
  make().start();
  FakeViewer& a = present("/a");
  // Identity and frame are noted before B is presented, to be compared with what B ends up with.
  const HostedWindowIdentity aWindow = a.windowIdentity();
  const WindowRect aFrame = a.frame;
  keyWindow = aWindow;
  const std::shared_ptr<FakeViewer> keptA = made[0];

  FakeViewer& b = present("/b");
  EXPECT_EQ(b.windowIdentity(), aWindow) << "B took A's window over";
  // As the second window made, B began with its left edge at 10; taking A's frame moves it to 0.
  EXPECT_EQ(b.frame, aFrame) << "at A's frame";
  EXPECT_TRUE(called(b, "adopt"));
  EXPECT_FALSE(called(*keptA, "close")) << "the window moved, it was not closed";
  EXPECT_EQ(openRoots(), std::vector<std::string>{"/b"});
  EXPECT_TRUE(coordinator->handles().contains("/a")) << "A's scan runtime stays";
  EXPECT_EQ(coordinator->canonicalRootPath("/b"), viewer("/b").rootPath());
}

TEST_F(AppCoordinatorViewerWindowsTest, SeparateArrangementGivesEachRootItsOwnWindow) {
  separateWindows(true);
  make().start();
  FakeViewer& a = present("/a");
  // A's window is key here as in the shared case above, so the arrangement alone explains why B
  // does not take it.
  keyWindow = a.windowIdentity();
  FakeViewer& b = present("/b");
  EXPECT_FALSE(called(b, "adopt"));
  EXPECT_NE(b.windowIdentity(), a.windowIdentity());
  EXPECT_FALSE(called(a, "close"));
  EXPECT_EQ(openRoots(), (std::vector<std::string>{"/a", "/b"}));
}

TEST_F(AppCoordinatorViewerWindowsTest, PresentingAnOpenViewerOnlyFrontsItAndInTheSharedArrangementClosesTheOthers) {
  separateWindows(true);
  make().start();
  FakeViewer& a = present("/a");
  FakeViewer& b = present("/b");
  // Counted after both roots are open; fronting an open viewer must not add to it.
  const std::size_t actorsBefore = actors.size();

  present("/a");
  EXPECT_EQ(made.size(), 2u) << "no new viewer, model or actor";
  EXPECT_EQ(actors.size(), actorsBefore);
  EXPECT_EQ(a.windowCalls.back(), "front");
  EXPECT_FALSE(called(b, "close")) << "separate windows stay";

  separateWindows(false);
  // Draining inside `present` also delivers the change of setting. No window is key and "/a" is
  // the smaller path, so the new arrangement and the request agree on keeping A.
  present("/a");
  EXPECT_TRUE(called(b, "close"));
  EXPECT_FALSE(called(a, "close"));
}

TEST_F(AppCoordinatorViewerWindowsTest, SwitchingToTheSharedArrangementKeepsTheKeyWindowElseTheSmallestPath) {
  // One switch from separate windows to the shared arrangement, and the roots whose windows it
  // must close, in path order.
  struct Case {
    std::string name;
    std::vector<std::string> viewers;
    std::optional<std::string> forgotten;  // a forgotten-scan window's root
    std::optional<std::string> key;        // whose window is key
    std::vector<std::string> closed;
  };
  // In the first case B is key and stays although A sorts before it. In the second B is opened
  // first, yet A stays: the path decides, not the order of opening. In the third there is no
  // viewer to keep, and the forgotten-scan window is closed all the same.
  const std::vector<Case> cases = {
      {"key window wins", {"/Volumes/A", "/Volumes/B"}, std::nullopt, "/Volumes/B", {"/Volumes/A"}},
      {"smallest path without a key window", {"/Volumes/B", "/Volumes/A"}, std::nullopt, std::nullopt, {"/Volumes/B"}},
      {"a lone forgotten-scan window closes too", {}, "/Volumes/F", std::nullopt, {"/Volumes/F"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Needed in every round, because the round before ended in the shared arrangement.
    separateWindows(true);
    make().start();
    std::map<std::string, std::shared_ptr<FakeViewer>> windows;
    for (const std::string& root : test.viewers) {
      present(root);
      windows[root] = made.back();
    }
    if (test.forgotten) {
      // This window does not come from the factory and so is not in `made`; the map holds it for
      // the checks.
      windows[*test.forgotten] = hostedWindow(*test.forgotten);
      coordinator->showForgottenScanWindow(*test.forgotten, windows[*test.forgotten]);
    }
    keyWindow = test.key ? windows[*test.key]->windowIdentity() : nullptr;

    separateWindows(false);
    queue.drain();  // the setting's notification re-applies the arrangement
    std::vector<std::string> closed;
    // The map is walked in path order, which is why the expected lists are written in that order.
    for (const auto& [root, window] : windows) {
      if (called(*window, "close")) {
        closed.push_back(root);
      }
    }
    EXPECT_EQ(closed, test.closed);

    // Ends this round's coordinator and its queued work before the next one is made. Clearing
    // `made` restarts the window numbering, and a reset key window keeps an identity of this round
    // out of the next.
    coordinator->shutDown([] {});
    queue.drain();
    made.clear();
    keyWindow = nullptr;
  }
}

TEST_F(AppCoordinatorViewerWindowsTest, SwitchingToSeparateWindowsClosesNothing) {
  make().start();
  present("/a");
  separateWindows(true);
  queue.drain();
  EXPECT_FALSE(called(*made[0], "close"));
}

TEST_F(AppCoordinatorViewerWindowsTest, TheRailAndTheMenuFrontAViewerAndStartingAScanZoomsItOut) {
  make().start();
  coordinator->focusViewer("/none");
  EXPECT_TRUE(made.empty()) << "focusing opens nothing";
  coordinator->openViewerAndStartScan(localFolder("/r"));
  queue.drain();
  ASSERT_EQ(made.size(), 1u);
  // Compares the whole log: the window is shown, sent to the root and then fronted, with nothing
  // in between or after.
  EXPECT_EQ(made[0]->windowCalls, (std::vector<std::string>{"show", "navigateToRoot", "front"}));
  coordinator->focusViewer("/r");
  EXPECT_EQ(made[0]->windowCalls.back(), "front");
}

TEST_F(AppCoordinatorViewerWindowsTest, AViewerTakesOverItsRootsPlaceholderWindow) {
  separateWindows(true);
  make().start();
  const auto placeholder = hostedWindow("/p");
  coordinator->showScanPlaceholderWindow("/p", placeholder);
  // Noted before the viewer is presented, as the placeholder gives its window away then.
  const HostedWindowIdentity window = placeholder->windowIdentity();

  FakeViewer& viewer = present("/p");
  EXPECT_EQ(viewer.windowIdentity(), window);
  // The placeholder's frame, not the factory's {0, 20, 1360, 840}.
  EXPECT_EQ(viewer.frame, (WindowRect{5, 6, 1200, 700}));
  EXPECT_TRUE(coordinator->viewerWindows().scanPlaceholderWindowControllers().empty());
}

TEST_F(AppCoordinatorViewerWindowsTest, ANewViewerIsMadeForItsRootAndStorage) {
  separateWindows(true);
  make().start();
  coordinator->presentViewerWindow(VolumeInfo::make("/folder", ScanRootKind::directory, std::nullopt, "Folder", true,
                                                    false, false, true, "ext4", std::nullopt),
                                   AnalyticsEvent::ScanSource::menu, std::nullopt);
  // A volume has no backing path in its description; its own root serves as the place whose
  // capacity is shown.
  coordinator->presentViewerWindow(
      VolumeInfo::make("/media/disk", ScanRootKind::volume, std::nullopt, "Disk", true, false, true, true, "ext4", "u1"),
      AnalyticsEvent::ScanSource::menu, std::nullopt);
  // A folder inside a volume: capacity is taken from the backing path "/media/usb", not from the
  // folder.
  coordinator->presentViewerWindow(
      VolumeInfo::make("/media/usb/photos", ScanRootKind::directory, "/media/usb", "Photos", true, false, true, true,
                       "vfat", std::nullopt),
      AnalyticsEvent::ScanSource::menu, std::nullopt);
  queue.drain();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].storageCapacityRootPath, std::nullopt) << "a folder without backing volume";
  EXPECT_EQ(requests[1].storageCapacityRootPath, "/media/disk");
  EXPECT_EQ(requests[2].storageCapacityRootPath, "/media/usb");
  EXPECT_TRUE(requests[0].isSnapshotTier) << "opening a viewer scans once as a snapshot";
  EXPECT_EQ(actors.size(), 3u);
  EXPECT_EQ(made[0]->windowCalls.front(), "show");
  EXPECT_EQ(openRoots(), (std::vector<std::string>{"/folder", "/media/disk", "/media/usb/photos"}));
}

TEST_F(AppCoordinatorViewerWindowsTest, ClosingAViewerForgetsItNotesTheAccessAndAppliesTheRetainedLimit) {
  // Nothing completed may be retained once its viewer has closed, so the close below must release
  // the scan.
  services.defaults->set(settings::maximumRetainedClosedScans.key, DefaultsValue(std::int64_t{0}));
  make().start();
  FakeViewer& shown = present("/done");
  retainSnapshot(*actors.back());
  EXPECT_TRUE(coordinator->handles().contains("/done")) << "an open viewer keeps its scan";
  EXPECT_FALSE(coordinator->canReleaseCompletedScan("/done"));

  // Shared out of the request so that the context can still be asked after the viewer is gone.
  const std::shared_ptr<OperationAccessContext> context = requests[0].accessContext;
  // Plays the window's own close, as opposed to a close the coordinator asks for.
  shown.windowWillClose();
  queue.drain();
  EXPECT_TRUE(coordinator->viewerWindows().viewers().empty());
  EXPECT_TRUE(coordinator->viewerWindows().openViewers().empty());
  EXPECT_FALSE(context->requireLease().has_value()) << "the closed viewer's access ends";
  EXPECT_FALSE(coordinator->handles().contains("/done")) << "one completed scan too many";
  // The release reaches the actor as one abort carrying the released-from-memory reason.
  EXPECT_EQ(actors.back()->count("abort: " + std::string(AppCoordinator::releasedFromMemoryReason)), 1);
}

TEST_F(AppCoordinatorViewerWindowsTest, OnlyTheViewerStillRegisteredIsForgottenByItsClose) {
  separateWindows(true);
  make().start();
  FakeViewer& first = present("/r");
  // Drops the root and closes its viewer, while `first` stays alive through `made` and can report
  // its close later.
  coordinator->releaseScan("/r", "gone", false, false);
  queue.drain();
  EXPECT_TRUE(called(first, "close"));
  present("/r");
  // By now another viewer is registered under the same path, so a lookup by path alone would
  // remove the wrong one.
  first.windowWillClose();  // the released window's close arrives late
  EXPECT_TRUE(coordinator->viewerWindows().viewers().contains("/r"));
  EXPECT_EQ(openRoots(), std::vector<std::string>{"/r"});
}

TEST_F(AppCoordinatorViewerWindowsTest, ViewerOnlyRootsAnswerTheMenusAndAbortThroughTheViewersActor) {
  make().start();
  const VolumeInfo folder = localFolder("/viewed", "Viewed");
  VolumeActorConfiguration configuration;
  configuration.rootPath = "/viewed";
  // Made by hand and known to the coordinator through the viewer alone: the root has no watch, and
  // the answers below must come from the viewer.
  auto actor = std::make_shared<FakeVolumeActor>(configuration);
  auto viewerOnly = std::make_shared<FakeViewer>(actor, "/viewed");
  viewerOnly->state.phase = CoordinatedViewerScanState::Phase::complete;
  viewerOnly->state.isSnapshotTier = true;
  coordinator->registerViewer(folder, viewerOnly);

  // A completed snapshot phase maps to the snapshot status with both further values empty. A root
  // with neither scan nor viewer gives no state at all.
  EXPECT_EQ(coordinator->menuBarTargetScanState("/viewed"),
            (MenuBarTargetScanState{VolumeActorHandleStatus::snapshot, std::nullopt, std::nullopt}));
  EXPECT_EQ(coordinator->menuBarTargetScanState("/nothing"), std::nullopt);
  viewerOnly->completeness = PrimaryVisualizationCompleteness::make(VisualizationKind::sunburst, {}, false);
  EXPECT_EQ(coordinator->viewerPrimaryCompleteness("/viewed"), viewerOnly->completeness);
  EXPECT_EQ(coordinator->viewerPrimaryCompleteness("/nothing"), std::nullopt);
  const std::vector<VolumeInfo> sources = coordinator->scanSourceVolumes();
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].rootURL, "/viewed");

  std::optional<CoordinatedVolumeActor::ScanAbortOutcome> outcome;
  coordinator->abortScan("/viewed", [&](CoordinatedVolumeActor::ScanAbortOutcome given) { outcome = given; });
  // The abort may take more than one turn of the queue, so this drains until the callback has run,
  // for ten seconds at most.
  ASSERT_TRUE(queue.drainUntil([&] { return outcome.has_value(); }, 10s));
  EXPECT_EQ(outcome, CoordinatedVolumeActor::ScanAbortOutcome::aborted);
  EXPECT_EQ(actor->count("requestScanAbort"), 1);
  EXPECT_EQ(viewerOnly->appliedStatuses.size(), 1u) << "the viewer shows the aborted state";
  EXPECT_TRUE(coordinator->viewerWindows().viewers().contains("/viewed")) << "an abort releases nothing";
}

// Takes every event and keeps none.
class NullAnalyticsRecorder final : public AnalyticsEventRecorder {
 public:
  // Reports delivery at once, so a caller waiting for it can go on.
  void record(const AnalyticsEvent&, std::function<void()> delivered) override { delivered(); }
};

TEST_F(AppCoordinatorViewerWindowsTest, ANewViewerGetsTheAppsAnalyticsOnlyWhenBothAreThere) {
  const auto recorder = std::make_shared<NullAnalyticsRecorder>();
  // Only one of the two parts is present in this first half, which must leave the viewer without
  // analytics.
  services.analyticsController = recorder;
  make().start();
  EXPECT_FALSE(present("/a").analytics.has_value()) << "no activity recorder: nothing attached";
  coordinator->shutDown([] {});
  queue.drain();

  // Set before the second coordinator is made, which then finds both parts.
  services.analyticsActivity = std::make_shared<AnalyticsActivityRecorder>(std::make_shared<MainQueue>(), false);
  make().start();
  const auto& attached = present("/b").analytics;
  ASSERT_TRUE(attached.has_value());
  // The viewer's attachment refers to the controller weakly; `recorder` above keeps it alive for
  // this lock.
  EXPECT_EQ(attached->controller.lock(), recorder);
  EXPECT_EQ(attached->activity, services.analyticsActivity);
  EXPECT_EQ(attached->tier, AnalyticsEvent::ScanTier::snapshot) << "a viewer's own scan is a snapshot";
  EXPECT_EQ(attached->target, AnalyticsEvent::ScanTarget::selectedFolder);
}

TEST_F(AppCoordinatorViewerWindowsTest, EveryNewViewerMirrorsTheAppsAccessWait) {
  make().start();
  // Compares addresses: the viewer has to point at the coordinator's own tracker, since a copy
  // would not follow its changes.
  EXPECT_EQ(present("/a").accessWaitTracker, &coordinator->accessWaitTracker());
}

}  // namespace
}  // namespace quorrel::testing
