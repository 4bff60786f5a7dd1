/*
 * Tests how a location's window passes between a placeholder, a viewer and a forgotten-scan
 * window, and what the volume rail lists. The fixture replaces the window factories in services
 * with ones that record each fake, so a test can compare window identities and frames later.
 * Start-scan callbacks are recorded as well, and a test runs them by index to begin a scan. Tests
 * drain the queue before they look at viewers that open through it.
 */
#include <gtest/gtest.h>

#include "Quorrel/coordinator/CoordinatorVolumeRailHost.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"
#include "tests/Quorrel/coordinator/FakeViewer.h"

namespace quorrel::testing {
namespace {

// Viewers, placeholder and forgotten-scan windows are fakes with a window each.
class AppCoordinatorScanLocationsTest : public CoordinatorFixture {
 protected:
  AppCoordinatorScanLocationsTest() {
    services.makeViewerWindow = [this](ViewerWindowRequest request) {
      auto viewer = std::make_shared<FakeViewer>(request.actor, request.rootPath);
      viewer->window = std::make_shared<int>(1);
      // Differs from the frame that hosted() sets, so the forgetting test can tell a frame that
      // was carried over from a fresh one.
      viewer->frame = {40, 50, 1300, 800};
      viewers.push_back(viewer);
      return viewer;
    };
    services.makeScanPlaceholderWindow = [this](const VolumeInfo& volume, std::function<void()> startScan) {
      return hosted(placeholders, volume, std::move(startScan));
    };
    services.makeForgottenScanWindow = [this](const VolumeInfo& volume, std::function<void()> startScan) {
      return hosted(forgotten, volume, std::move(startScan));
    };
  }

  // Serves both factories: the caller picks the list that records the window, while the callback
  // goes into one shared list.
  std::shared_ptr<FakeViewer> hosted(std::vector<std::shared_ptr<FakeViewer>>& made, const VolumeInfo& volume,
                                     std::function<void()> startScan) {
    auto window = std::make_shared<FakeViewer>(nullptr, volume.rootURL);
    window->window = std::make_shared<int>(2);
    window->frame = {5, 6, 1360, 840};
    made.push_back(window);
    startScans.push_back(std::move(startScan));
    return window;
  }

  std::vector<std::shared_ptr<FakeViewer>> viewers;
  std::vector<std::shared_ptr<FakeViewer>> placeholders;
  std::vector<std::shared_ptr<FakeViewer>> forgotten;
  // Holds callbacks of placeholder and forgotten-scan windows together, in the order they were
  // made. Viewers add nothing here.
  std::vector<std::function<void()>> startScans;
};

TEST_F(AppCoordinatorScanLocationsTest, APlaceholderIsMadeOnceAndItsStartScanOpensTheViewerInItsWindow) {
  make().start();
  coordinator->showScanPlaceholderWindow(localFolder("/p"));
  coordinator->showScanPlaceholderWindow(localFolder("/p"));
  ASSERT_EQ(placeholders.size(), 1U);
  const HostedWindowIdentity window = placeholders[0]->windowIdentity();
  // Two requests give one window but two fronts: the first brings the new window forward, the
  // second reuses it.
  EXPECT_EQ(std::ranges::count(placeholders[0]->windowCalls, "front"), 2);

  startScans[0]();
  queue.drain();
  ASSERT_EQ(viewers.size(), 1U);
  EXPECT_EQ(viewers[0]->windowIdentity(), window);
  EXPECT_TRUE(coordinator->viewerWindows().scanPlaceholderWindowControllers().empty());

  coordinator->showScanPlaceholderWindow(localFolder("/p"));
  EXPECT_EQ(placeholders.size(), 1U) << "an open viewer is fronted instead";
}

TEST_F(AppCoordinatorScanLocationsTest, ForgettingAViewedScanKeepsItsWindowAndFrameForTheForgottenScanWindow) {
  SettingsStore::setSeparateWindowPerVolume(true, *services.defaults);
  make().start();
  retainSnapshot(watch("/f"));
  coordinator->openViewer(localFolder("/f"), AnalyticsEvent::ScanSource::menu);
  queue.drain();
  ASSERT_EQ(viewers.size(), 1U);
  const HostedWindowIdentity window = viewers[0]->windowIdentity();

  EXPECT_TRUE(coordinator->forgetScan("/f"));
  queue.drain();
  ASSERT_EQ(forgotten.size(), 1U);
  EXPECT_EQ(forgotten[0]->windowIdentity(), window);
  // The fake was built with {5, 6, 1360, 840}, so these numbers can only have come from the closed
  // viewer.
  EXPECT_EQ(forgotten[0]->frame, (WindowRect{40, 50, 1300, 800}));
  EXPECT_TRUE(coordinator->viewerWindows().viewers().empty());
  EXPECT_TRUE(coordinator->handles().empty());
  EXPECT_TRUE(coordinator->viewerWindows().forgottenScanWindowControllers().contains("/f"));

  // Index 0 is the forgotten-scan window's callback, although a viewer was opened before it.
  startScans[0]();
  queue.drain();
  ASSERT_EQ(viewers.size(), 2U);
  // The list keeps the closed viewer at index 0, so index 1 is a new viewer placed in the same
  // window.
  EXPECT_EQ(viewers[1]->windowIdentity(), window);
  EXPECT_TRUE(coordinator->viewerWindows().forgottenScanWindowControllers().empty());
}

TEST_F(AppCoordinatorScanLocationsTest, ForgettingAScanWithoutAViewerMakesNoWindow) {
  make().start();
  retainSnapshot(watch("/f"));
  EXPECT_TRUE(coordinator->forgetScan("/f"));
  EXPECT_TRUE(forgotten.empty());
}

TEST_F(AppCoordinatorScanLocationsTest, TheRailListsSourcesMarksTheCurrentOneAndHearsOfChanges) {
  make().start();
  CoordinatorVolumeRailHost host(coordinator);
  int changes = 0;
  const ObservationToken observing = host.observeChanges([&changes] { ++changes; });
  coordinator->applyMountedVolumes({localFolder("/", "System"), localFolder("/data", "Data")});
  watch("/data");
  // The trailing slash is deliberate: "/data/" must still mark the entry for "/data" as active.
  const std::vector<VolumeRailEntry> entries = host.entries("/data/", false);
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_FALSE(entries[0].isActive);
  EXPECT_FALSE(entries[0].hasScanOrViewer);
  EXPECT_TRUE(entries[1].isActive);
  EXPECT_TRUE(entries[1].hasScanOrViewer);
  // One change is expected from the mounted volumes and one from the watch. Further notifications
  // are allowed, so this is a lower bound.
  EXPECT_GE(changes, 2);

  host.perform(VolumeRailEntry::Action::showScanPlaceholder, entries[0].volume);
  EXPECT_EQ(placeholders.size(), 1U);
}

}  // namespace
}  // namespace quorrel::testing
