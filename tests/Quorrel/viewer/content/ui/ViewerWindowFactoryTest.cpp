/*
 * Presents roots through a coordinator whose window service builds real viewer windows, then reads
 * the titles of the visible ones to see how many there are and for which root. The constructor
 * installs that service before a test calls make(), and present() drains the queue and the
 * deferred deletes, so titles are read once replaced windows are gone. Teardown follows the same
 * path backwards: shut down, release the coordinator, deliver deletes, then settle background
 * work.
 */
#include "Quorrel/viewer/content/ui/ViewerWindowFactory.h"

#include <QApplication>

#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingsStore.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"

namespace quorrel::testing {
namespace {

// The real coordinator with real viewer windows over fake volume actors, offscreen.
class ViewerWindowFactoryTest : public CoordinatorFixture {
 protected:
  ViewerWindowFactoryTest() {
    // Qt needs an application object before the first widget is built, so this comes ahead of the
    // window service.
    ensureOffscreenApplication();
    services.makeViewerWindow = [this](ViewerWindowRequest request) {
      return makeViewerWindow(windowServices, std::move(request));
    };
    services.keyWindow = &applicationKeyWindow;
  }
  ~ViewerWindowFactoryTest() override {
    if (coordinator) {
      coordinator->shutDown([] {});
      queue.drain();
    }
    // The windows go with the coordinator, some of them later: before this test's clock does,
    // which their views read when they refresh.
    coordinator.reset();
    // Qt destroys deleteLater() objects from an event loop, and none runs here, so their deletion
    // is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Work still running answers on this test's queue: let it finish while the queue lives.
    settleBackgroundWork(queue);
  }

  void present(const std::string& root) {
    coordinator->presentViewerWindow(localFolder(root), AnalyticsEvent::ScanSource::menu, std::nullopt);
    queue.drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static std::vector<std::string> shownViewerTitles() {
    std::vector<std::string> titles;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->objectName() == QStringLiteral("viewer.window")) {
        titles.push_back(window->windowTitle().toStdString());
      }
    }
    // Qt promises no order for topLevelWidgets(), so the titles are sorted before they are
    // compared with a fixed list.
    std::ranges::sort(titles);
    return titles;
  }

  ViewerWindowController::Services windowServices{.mainQueue = queue,
                                                  .clock = clock,
                                                  .settings = services.defaults,
                                                  .notifications = notifications,
                                                  .quickLook = nullptr,
                                                  .frames = std::nullopt,
                                                  .slotFactories = {}};
};

TEST_F(ViewerWindowFactoryTest, OpeningASecondRootInTheSharedWindowLeavesOneWindowTitledForIt) {
  make().start();
  present("/a");
  ASSERT_EQ(shownViewerTitles(), std::vector<std::string>{"Quorrel — /a"});
  // Taken before "/b" is presented: the identity and the geometry are what the window is measured
  // against afterwards.
  const auto* windowOfA = static_cast<const QWidget*>(coordinator->viewerWindows().viewers().at("/a")->windowIdentity());
  const QRect frameOfA = windowOfA->geometry();
  present("/b");
  EXPECT_EQ(shownViewerTitles(), std::vector<std::string>{"Quorrel — /b"});
  EXPECT_EQ(coordinator->viewerWindows().viewers().size(), 1u);
  EXPECT_EQ(coordinator->viewerWindows().viewers().at("/b")->windowIdentity(), windowOfA) << "the same window";
  EXPECT_EQ(windowOfA->geometry(), frameOfA) << "at A's size and place";
  EXPECT_TRUE(coordinator->handles().contains("/a")) << "A's scan stays";
}

TEST_F(ViewerWindowFactoryTest, SeparateWindowsShowEachRoot) {
  // Written before make(), so the coordinator starts with the setting in place.
  SettingsStore::setSeparateWindowPerVolume(true, *services.defaults);
  make().start();
  present("/a");
  present("/b");
  EXPECT_EQ(shownViewerTitles(), (std::vector<std::string>{"Quorrel — /a", "Quorrel — /b"}));
}

}  // namespace
}  // namespace quorrel::testing
