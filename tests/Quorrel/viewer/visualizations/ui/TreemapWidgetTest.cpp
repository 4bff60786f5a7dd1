/*
 * Runs a treemap inside a real viewer window and checks what the mouse, the keyboard, a screen
 * reader and notifications do to it. SetUp opens the window on a fake volume actor, hands the
 * model a ready-made tree and waits until the map has tiles. Tests then send Qt events straight to
 * the widget or change the model, and read the outcome from the model's navigation state or from
 * the widget. Time comes from a manual clock and main-thread work from a queue the tests drain, so
 * delays and deliveries happen when a test asks for them. A subclass starts the same window in
 * growth mode to test the status card.
 */
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QMouseEvent>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"

namespace quorrel {
namespace {

constexpr std::string_view kTreemapRoot = "/volume/root";

// A viewer window on a small tree, its treemap laid out for real.
class TreemapWidgetTest : public ::testing::Test {
 protected:
  // The mode is stored before the controller is built, so it is in place when the window opens.
  // The call to modeAtStart reaches a subclass's override because SetUp runs on the fully
  // constructed fixture.
  void SetUp() override {
    ensureOffscreenApplication();
    settings->set("quorrel.viz.semanticColorMode", std::string(modeAtStart()));
    controller = std::make_unique<ViewerWindowController>(
        ViewerWindowController::Services{.mainQueue = queue,
                                         .clock = clock,
                                         .settings = settings,
                                         .notifications = notifications,
                                         .quickLook = nullptr,
                                         .frames = std::nullopt,
                                         .slotFactories = {}},
        ViewerWindowController::Arguments{.rootPath = std::string(kTreemapRoot),
                                          .volumeActor = actor,
                                          .ownsActor = false,
                                          .isSnapshotTier = false,
                                          .startsActorOnShow = true,
                                          .operationAccessContext = nullptr,
                                          .storageCapacityRootPath = std::nullopt,
                                          .storageScanRootKind = std::nullopt});
    controller->showWindow();
    IndexNode tree(std::string(kTreemapRoot), 0, Timestamp{}, NodeKind::directory, std::nullopt);
    IndexNode media("media", 0, Timestamp{}, NodeKind::directory, std::nullopt);
    // The children go in before media is moved into the tree, since its contents are gone from
    // this variable afterwards. The folder then holds 1.2 of the 1.5 GB in all.
    media.addChild(IndexNode("film.mp4", 800'000'000, Timestamp{}, NodeKind::file, std::nullopt));
    media.addChild(IndexNode("clip.mov", 400'000'000, Timestamp{}, NodeKind::file, std::nullopt));
    tree.addChild(std::move(media));
    tree.addChild(IndexNode("notes.txt", 300'000'000, Timestamp{}, NodeKind::file, std::nullopt));
    controller->model()->adoptSnapshot(std::move(tree), 1);
    treemap = controller->content()->visualization();
    settle([this] { return !treemap->frame().leaves.empty(); });
  }
  virtual std::string_view modeAtStart() const { return "modifiedAge"; }
  void TearDown() override {
    // The window goes first, while the queue, clock and settings it was given still exist.
    // Background work is settled on that queue afterwards.
    controller.reset();
    settleBackgroundWork(queue);
  }

  // Each turn lets worker tasks finish, then runs the main queue, then the Qt events. The limit of
  // 2000 turns makes a condition that is never met a failure rather than a hang. The assertion
  // leaves only this method, so a test body goes on after a failed settle.
  void settle(const std::function<bool()>& done) {
    for (int turn = 0; turn < 2000 && !done(); ++turn) {
      ComputeExecutor::shared().waitUntilIdle();
      queue.drain();
      QApplication::processEvents();
    }
    ASSERT_TRUE(done());
  }
  // An unknown path throws, which Google Test records as a failure, so callers use the result
  // without a check.
  const TreemapRender::Leaf& tile(std::string_view path) const {
    for (const auto& leaf : treemap->frame().leaves) {
      if (leaf.path == path) {
        return leaf;
      }
    }
    throw std::logic_error("no tile");
  }
  static QPointF centreOf(const TreemapRender::Leaf& leaf) {
    return {leaf.rect.x + leaf.rect.width / 2, leaf.rect.y + leaf.rect.height / 2};
  }
  // For a move the set of held buttons is empty, so the widget sees the pointer hover rather than
  // drag.
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(type, at, treemap->mapToGlobal(at), button, type == QEvent::MouseMove ? Qt::NoButton : button,
                      Qt::NoModifier);
    QApplication::sendEvent(treemap, &event);
  }

  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("treemap-widget-test", {});
  std::shared_ptr<testing::FakeVolumeActor> actor = std::make_shared<testing::FakeVolumeActor>([] {
    VolumeActorConfiguration configuration;
    configuration.rootPath = std::string(kTreemapRoot);
    return configuration;
  }());
  std::unique_ptr<ViewerWindowController> controller;
  TreemapWidget* treemap = nullptr;
};

TEST_F(TreemapWidgetTest, AClickSelectsTheTileAndReturnOnItsFolderBrowsesIntoItBelowTheMap) {
  const std::string film = std::string(kTreemapRoot) + "/media/film.mp4";
  mouse(QEvent::MouseButtonPress, centreOf(tile(film)));
  EXPECT_EQ(*controller->model()->navigation().selectedNodePath, film);
  EXPECT_EQ(*controller->model()->navigation().sidePaneZoomedPath, std::string(kTreemapRoot) + "/media")
      << "the file list opens the tile's folder, where it can show it";
  EXPECT_TRUE(*controller->model()->navigation().canGoBack);
  EXPECT_TRUE(treemap->interaction().keyboardFocused);

  // The folder is selected through the model, and Return is then sent straight to the widget, so
  // the platform does not have to route the key to it.
  controller->model()->navigation().selectNode(std::string(kTreemapRoot) + "/media", ViewerViewModel::SelectionHistoryPolicy::committed);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(treemap, &enter);
  EXPECT_EQ(*controller->model()->navigation().sidePaneZoomedPath, std::string(kTreemapRoot) + "/media");
  // The file list and the map keep separate zoom paths: Return leaves the list in media and the
  // map at the root.
  EXPECT_EQ(*controller->model()->navigation().treemapZoomedPath, std::string(kTreemapRoot)) << "Zoom to narrows the map";
}

// The manual clock moves only when told to, so the first check cannot fail on a slow run.
// Advancing it makes the wait due, and the drain runs what is then queued.
TEST_F(TreemapWidgetTest, TheTooltipNamesTheTileAfterASecondOfRest) {
  const std::string notes = std::string(kTreemapRoot) + "/notes.txt";
  mouse(QEvent::MouseMove, centreOf(tile(notes)));
  EXPECT_FALSE(treemap->tooltipText());
  clock.advance(std::chrono::seconds(1));
  queue.drain();
  EXPECT_EQ(treemap->tooltipText(), notes);
  EXPECT_EQ(treemap->layerInputs().tooltip, notes);
}

TEST_F(TreemapWidgetTest, AScreenReaderHearsTheSelectedTile) {
  controller->model()->navigation().selectNode(std::string(kTreemapRoot) + "/notes.txt",
                                  ViewerViewModel::SelectionHistoryPolicy::committed);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(treemap);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Treemap visualization for /volume/root"));
  // 300,000,000 bytes must read as 300 MB, so the units are decimal. Only the start of the text is
  // compared, which leaves its end open.
  EXPECT_TRUE(accessible->text(QAccessible::Value).startsWith(QStringLiteral("notes.txt, Path /volume/root/notes.txt, File, Allocated 300 MB")));
  EXPECT_EQ(accessible->text(QAccessible::Description),
            QStringLiteral("Use arrow keys to move between visible tiles. Return opens notes.txt, and Space previews it."));
}

TEST_F(TreemapWidgetTest, OnlyTheFocusRequestForThisWindowFocusesTheMap) {
  notifications.post(Notification{std::string(TreemapWidget::kFocusVisualizationNotification), {}, "another-viewer"});
  // Draining before the check gives the request its chance to act, so false means it was ignored
  // and not merely still waiting.
  queue.drain();
  EXPECT_FALSE(treemap->interaction().keyboardFocused);
  notifications.post(Notification{std::string(TreemapWidget::kFocusVisualizationNotification), {},
                                  controller->model()->viewerInstanceID().text()});
  queue.drain();
  EXPECT_TRUE(treemap->interaction().keyboardFocused);
}

class TreemapGrowthCardTest : public TreemapWidgetTest {
 protected:
  std::string_view modeAtStart() const override { return "growthDelta"; }
  // Looked up again on each call, because a new state can add or remove the card or its button.
  // The tests take null as the sign of absence.
  QWidget* card() const { return treemap->findChild<QWidget*>(QStringLiteral("viewer.treemap.growth-status")); }
  QAbstractButton* cardButton() const {
    return treemap->findChild<QAbstractButton*>(QStringLiteral("viewer.treemap.growth-status.action"));
  }
  // Hands the model a chosen state directly, so no comparison has to run, and processes events
  // before the test looks.
  void publish(DeltaTreemapState state) {
    controller->model()->deltaTreemap().cancelDeltaTreemap(std::move(state));
    QApplication::processEvents();
  }
};

TEST_F(TreemapGrowthCardTest, TheCardFollowsTheComparisonAndGoesWithTheGrowthMode) {
  publish({DeltaTreemapState::NoBaseline{}});
  ASSERT_NE(cardButton(), nullptr);
  EXPECT_EQ(cardButton()->text(), QStringLiteral("Use This Scan"));
  EXPECT_EQ(card()->geometry().top(), 10);

  publish({DeltaTreemapState::Ready{"r1", Timestamp(std::chrono::seconds(1'700'000'000))}});
  // The card must exist here, so that the missing button means a state without an action and not a
  // missing card.
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(cardButton(), nullptr);

  publish({DeltaTreemapState::Failed{"The disk went away."}});
  ASSERT_NE(cardButton(), nullptr);
  EXPECT_EQ(cardButton()->text(), QStringLiteral("Retry"));
  // The map is one element to a screen reader, yet the card over it is an element of its own.
  QAccessibleInterface* map = QAccessible::queryAccessibleInterface(treemap);
  ASSERT_NE(map, nullptr);
  bool cardHeard = false;
  for (int index = 0; index < map->childCount(); ++index) {
    cardHeard = cardHeard || map->child(index)->text(QAccessible::Name).startsWith(QStringLiteral("Growth Delta status: "));
  }
  EXPECT_TRUE(cardHeard);

  // The last published state is still the failure, so it is the change of mode alone that must
  // remove the card. The mode is stored before the notification, so a view that reads it on
  // hearing the news finds the new value.
  settings->set("quorrel.viz.semanticColorMode", std::string("fileKind"));
  notifications.post(std::string(settings_notifications::semanticColorModeChanged));
  queue.drain();
  EXPECT_EQ(card(), nullptr);
}

}  // namespace
}  // namespace quorrel
