/*
 * Checks when the coordinator makes, shows, reuses and drops its memory timeline window. A fake
 * window is handed out through the services; the tests switch the diagnostics setting, ask for the
 * window, then read the fake's counters and its view model. The window factory and the harness
 * flag are put into the services before make(), while setDiagnostics() comes after start(), when
 * the coordinator is there to hear the notification.
 */
#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"

namespace quorrel::testing {
namespace {

// A window that counts what the coordinator asks of it and, closed, stops its view model as the
// real one does.
class FakeMemoryTimelineWindow final : public MemoryTimelineWindowHosting {
 public:
  explicit FakeMemoryTimelineWindow(std::shared_ptr<MemoryTimelineWindowViewModel> model)
      : viewModel(std::move(model)) {}
  void bringToFront() override { ++shown; }
  void closeWindow() override {
    ++closed;
    viewModel->stopObservingController();
  }
  std::shared_ptr<MemoryTimelineWindowViewModel> viewModel;
  int shown = 0;
  int closed = 0;
};

class AppCoordinatorMemoryTimelineWindowTest : public CoordinatorFixture {
 protected:
  AppCoordinatorMemoryTimelineWindowTest() {
    services.makeMemoryTimelineWindow = [this](std::shared_ptr<MemoryTimelineWindowViewModel> viewModel) {
      // The fixture keeps its own reference, so a window the coordinator has let go of can still
      // be inspected.
      windows.push_back(std::make_shared<FakeMemoryTimelineWindow>(std::move(viewModel)));
      return windows.back();
    };
  }
  void setDiagnostics(bool enabled) {
    services.defaults->set(settings::debugDiagnosticsEnabled.key, DefaultsValue(enabled));
    // The value is stored before the notification goes out, so whoever reads the setting in answer
    // to it finds the new one. The drain then runs the work this has queued.
    notifications.post(std::string(settings_notifications::debugSettingsChanged));
    queue.drain();
  }
  std::vector<std::shared_ptr<FakeMemoryTimelineWindow>> windows;
};

TEST_F(AppCoordinatorMemoryTimelineWindowTest, MakesOneWindowAndObservesAgainOnEachShow) {
  make().start();
  setDiagnostics(true);
  coordinator->memoryTimeline().showMemoryTimelineWindow();
  coordinator->memoryTimeline().showMemoryTimelineWindow();
  ASSERT_EQ(windows.size(), 1U);
  EXPECT_EQ(windows[0]->shown, 2);
  EXPECT_TRUE(windows[0]->viewModel->isCollectionEnabled.get());

  // Only the view model is stopped and closeWindow() is not called, so the coordinator keeps its
  // window, and the next show has to start observing again on the same one.
  windows[0]->viewModel->stopObservingController();  // the user closed it
  coordinator->memoryTimeline().showMemoryTimelineWindow();
  EXPECT_EQ(windows.size(), 1U);
  EXPECT_TRUE(windows[0]->viewModel->isObserving());
}

TEST_F(AppCoordinatorMemoryTimelineWindowTest, DiagnosticsOffClosesTheWindowAndTheNextShowMakesANewOne) {
  make().start();
  setDiagnostics(true);
  coordinator->memoryTimeline().showMemoryTimelineWindow();
  setDiagnostics(false);
  EXPECT_EQ(windows[0]->closed, 1);
  EXPECT_FALSE(windows[0]->viewModel->isObserving());
  EXPECT_FALSE(coordinator->memoryTimeline().hasMemoryTimelineWindow());
  coordinator->memoryTimeline().showMemoryTimelineWindow();
  EXPECT_EQ(windows.size(), 2U);
  // Diagnostics are still off at this point, so the second window comes up with collection off.
  EXPECT_EQ(windows[1]->viewModel->body(), MemoryTimelineWindowViewModel::Body::collectionOff);
}

TEST_F(AppCoordinatorMemoryTimelineWindowTest, UnderTheTestHarnessTheWindowObservesButIsNeverShown) {
  services.underTestHarness = true;
  make().start();
  setDiagnostics(true);
  coordinator->memoryTimeline().showMemoryTimelineWindow();
  ASSERT_EQ(windows.size(), 1U);
  EXPECT_EQ(windows[0]->shown, 0);
  EXPECT_TRUE(windows[0]->viewModel->isObserving());
}

TEST_F(AppCoordinatorMemoryTimelineWindowTest, HeadlessShowsNothing) {
  services.makeMemoryTimelineWindow = nullptr;
  make().start();
  coordinator->memoryTimeline().showMemoryTimelineWindow();
  EXPECT_FALSE(coordinator->memoryTimeline().hasMemoryTimelineWindow());
}

}  // namespace
}  // namespace quorrel::testing
