/*
 * Opens the viewer's auxiliary windows through a real window controller and counts the visible
 * top-level windows by title. The fixture keeps the queue, clock, settings and fake volume actor,
 * while the controller can be rebuilt around them with a different inspector factory. Windows are
 * opened by command or by the Unreadable Items action, and closing or destroying the controller
 * shows which of them outlive it. Because the count covers the whole application, a window left
 * open by one test can be counted by another.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"

namespace quorrel {
namespace {

// The viewer's own openers of its change log, storage and Unreadable Items windows.
class ViewerAuxiliaryWindowOpenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    make({});
  }
  // Also replaces an existing controller. The old one is destroyed before the new one is built, so
  // two never share the actor and queue at once.
  void make(decltype(ViewerWindowController::Services::inspectorWindow) inspectorWindow) {
    ViewerWindowController::Services services{.mainQueue = queue,
                                              .clock = clock,
                                              .settings = settings,
                                              .notifications = notifications,
                                              .quickLook = nullptr,
                                              .frames = std::nullopt,
                                              .slotFactories = {}};
    services.inspectorWindow = std::move(inspectorWindow);
    controller.reset();
    // The actor belongs to the fixture and is reused by later controllers, so the controller is
    // told that it does not own it.
    controller = std::make_unique<ViewerWindowController>(
        std::move(services),
        ViewerWindowController::Arguments{.rootPath = "/volume/root",
                                          .volumeActor = actor,
                                          .ownsActor = false,
                                          .isSnapshotTier = false,
                                          .startsActorOnShow = true,
                                          .operationAccessContext = nullptr,
                                          .storageCapacityRootPath = std::nullopt,
                                          .storageScanRootKind = std::nullopt});
  }
  // The controller is destroyed before the queue is settled, so that work queued by its
  // destruction is run as well.
  void TearDown() override {
    controller.reset();
    settleBackgroundWork(queue);
  }

  // Counts by exact title and visibility, so a window that is hidden but not yet deleted counts as
  // closed.
  static int shownWindows(const QString& title) {
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      shown += window->isVisible() && window->windowTitle() == title ? 1 : 0;
    }
    return shown;
  }

  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("viewer-openers-test", {});
  // The lambda is called on the spot to fill in a configuration inside the member initializer. Its
  // root path matches the one given to the controller.
  std::shared_ptr<testing::FakeVolumeActor> actor = std::make_shared<testing::FakeVolumeActor>([] {
    VolumeActorConfiguration configuration;
    configuration.rootPath = "/volume/root";
    return configuration;
  }());
  std::unique_ptr<ViewerWindowController> controller;
};

TEST_F(ViewerAuxiliaryWindowOpenersTest, EachOpensOnceAndAllButTheUnreadableItemsCloseWithTheViewer) {
  controller->showWindow();
  queue.drain();
  // Each command is performed twice, and the count of 1 below shows that the second reuses the
  // open window.
  for (const ViewerCommand command : {ViewerCommand::changes, ViewerCommand::storageAccounting}) {
    EXPECT_TRUE(controller->commands().isAvailable(command));
    controller->commands().perform(command);
    controller->commands().perform(command);
  }
  // The snapshots carry different counts, 2 and then 3, so even new contents must not open a
  // second window.
  controller->unreadableItemsActions().showAction(UnreadableItemsSnapshot::make(std::nullopt, 2));
  controller->unreadableItemsActions().showAction(UnreadableItemsSnapshot::make(std::nullopt, 3));
  const QString titles[] = {QStringLiteral("Changes \u2014 /volume/root"), QStringLiteral("Storage \u2014 /volume/root"),
                            QStringLiteral("Unreadable Items \u2014 /volume/root")};
  for (const QString& title : titles) {
    EXPECT_EQ(shownWindows(title), 1) << title.toStdString();
  }
  controller->closeWindow();
  queue.drain();
  EXPECT_EQ(shownWindows(titles[0]), 0);
  EXPECT_EQ(shownWindows(titles[1]), 0);
  // Goes further than closing: the controller itself is destroyed, and the Unreadable Items window
  // must not depend on it.
  controller.reset();
  EXPECT_EQ(shownWindows(titles[2]), 1) << "the unreadable items stay listed after the viewer is gone";
  // Nothing owned by the controller closes this window any more. Left open, it would add to the
  // count of the next test, which expects exactly one with the same title.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->windowTitle() == titles[2]) {
      window->close();
    }
  }
  // Delivers pending deferred deletions now, which Qt otherwise leaves until control returns to an
  // event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shownWindows(titles[2]), 0);
}

// The inspector's coverage report opens the same Unreadable Items window as the viewer.
TEST_F(ViewerAuxiliaryWindowOpenersTest, TheInspectorOpensTheViewersUnreadableItemsWindow) {
  // Has no widget behind it, so the inspector cannot add to the windows being counted.
  struct Shown final : ViewerAuxiliaryWindow {
    void present(const std::optional<std::string>&) override {}
    void close() override {}
  };
  // Filled by the factory below, which captures it by reference, so it has to be declared first
  // and still exist when the inspector command runs.
  UnreadableItemsEnvironmentActions given;
  // Replaces the controller made in SetUp, whose inspector factory was empty.
  make([&](ViewerViewModel&, UnreadableItemsEnvironmentActions actions) {
    given = std::move(actions);
    return std::make_unique<Shown>();
  });
  controller->showWindow();
  queue.drain();
  // Gives the inspector an item to show before its command is performed.
  controller->model()->navigation().setSelectedNodePath("/volume/root/item");
  controller->commands().perform(ViewerCommand::showInspector);
  // Proves that the factory ran and passed on a usable action; calling an empty std::function
  // would throw.
  ASSERT_TRUE(given.showAction);
  given.showAction(UnreadableItemsSnapshot::make(std::nullopt, 1));
  EXPECT_EQ(shownWindows(QStringLiteral("Unreadable Items \u2014 /volume/root")), 1);
}

}  // namespace
}  // namespace quorrel
