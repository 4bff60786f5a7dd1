/*
 * Exercises the controller of a viewer window from first show to close or handover, together with
 * the root view it installs. make() builds a controller over the fixture's queue, manual clock,
 * settings, fake volume actor and recording preview presenter. Tests show the window, send it
 * events or change its model, drain the queue themselves and compare what the fakes recorded,
 * which lets them look at the state before and after an answer arrives. The controllers are locals
 * of the tests, so they are gone before TearDown() settles the remaining work.
 */
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Quorrel/actions/ActionService.h"
#include "Quorrel/coordinator/UpdateInstallSafetyGate.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/ViewerRootLayout.h"
#include "Quorrel/viewer/content/ui/ViewerRootView.h"
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"

namespace quorrel {
namespace {

// Answers for the preview panel without showing one: opening succeeds, the panel never counts as
// visible, and failures are kept in the order they arrive.
struct RecordingPreviews final : QuickLookPresenter {
  std::vector<QuickLookFailure> failures;
  bool showPanel(const std::string&) override { return true; }
  bool isPanelVisible() const override { return false; }
  void closePanel() override {}
  void alertFailure(QuickLookFailure failure) override { failures.push_back(failure); }
  // Declines inside the call, so no preview is left waiting for an answer.
  void confirmDownload(const std::string&, std::function<void(bool)> answer) override { answer(false); }
};

// A widget of the window's content that records the keys and buttons that reach it.
class KeyRecorder final : public QWidget {
 public:
  using QWidget::QWidget;
  int keys = 0;
  int presses = 0;

 protected:
  // The base handler is not called, so the event stays accepted and Qt does not offer it to the
  // parent as well.
  void keyPressEvent(QKeyEvent*) override { ++keys; }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class ViewerWindowControllerTest : public ::testing::Test {
 protected:
  static constexpr std::string_view root = "/volume/root";

  void SetUp() override { ensureOffscreenApplication(); }
  // Work still running answers on this test's queue: let it finish while the queue lives.
  void TearDown() override {
    settleBackgroundWork(queue);
  }

  // Builds a controller without showing it. ownsActor decides whether closing shuts the actor down
  // and whether the window may be handed on. Each controller made here gets the fixture's one fake
  // actor, whatever its root path.
  std::unique_ptr<ViewerWindowController> make(bool ownsActor, std::optional<ViewerWindowFrameStore> windowFrames,
                                               ViewerSlotFactories factories = {},
                                               std::string rootPath = std::string(root)) {
    ViewerWindowController::Services services{.mainQueue = queue,
                                              .clock = clock,
                                              .settings = settings,
                                              .notifications = notifications,
                                              .quickLook = quickLook,
                                              .frames = std::move(windowFrames),
                                              .slotFactories = std::move(factories),
                                              .navigateHistory = [this](ViewerViewModel&, HistoryStep step) {
                                                // Steps are only recorded, not carried out, so a
                                                // test can compare their kind and order.
                                                steps.push_back(step);
                                              }};
    // The gate is fetched through the fixture at each call, so the controller must not outlive the
    // fixture.
    services.updateInstallSafetyGate = [this] { return updateGate; };
    return std::make_unique<ViewerWindowController>(
        std::move(services),
        ViewerWindowController::Arguments{.rootPath = std::move(rootPath),
                                          .volumeActor = actor,
                                          .ownsActor = ownsActor,
                                          .isSnapshotTier = false,
                                          .startsActorOnShow = true,
                                          .operationAccessContext = nullptr,
                                          .storageCapacityRootPath = std::nullopt,
                                          .storageScanRootKind = std::nullopt});
  }

  // sendEvent() delivers at once and passes through event filters on the way, so a test can tell
  // right afterwards whether the event was taken or reached its target. The event stays the
  // caller's, which is why the tests keep each one in a variable.
  static bool send(QWidget* target, QEvent& event) { return QApplication::sendEvent(target, &event); }
  static QKeyEvent space(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return QKeyEvent(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "));
  }
  static QMouseEvent press(Qt::MouseButton button) {
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
  }

  // Declared first and so destroyed last among the members, since the preview coordinator below is
  // built over it.
  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("viewer-window-test", {});
  std::shared_ptr<testing::FakeVolumeActor> actor = std::make_shared<testing::FakeVolumeActor>([] {
    VolumeActorConfiguration configuration;
    configuration.rootPath = std::string(root);
    return configuration;
  }());
  std::shared_ptr<RecordingPreviews> previews = std::make_shared<RecordingPreviews>();
  // A std::expected made without arguments holds a value, so this reader reports success with a
  // default snapshot. The failure the Space test waits for is therefore not an error returned from
  // here.
  std::shared_ptr<QuickLookCoordinator> quickLook = QuickLookCoordinator::make(
      queue, [](const std::string&) { return std::expected<QuickLookResourceSnapshot, QuickLookReadError>(); },
      previews);
  std::vector<HistoryStep> steps;
  std::shared_ptr<UpdateInstallSafetyGate> updateGate = std::make_shared<UpdateInstallSafetyGate>();
};

TEST_F(ViewerWindowControllerTest, ShowingTwiceInstallsOneContentAndStartsOneForwarding) {
  const auto controller = make(false, std::nullopt);
  controller->showWindow();
  controller->showWindow();
  // Whatever the two calls queued has to run before counting, or a second subscription could go
  // unseen.
  queue.drain();
  EXPECT_EQ(controller->window()->findChildren<QWidget*>(QStringLiteral("viewer.root")).size(), 1);
  EXPECT_EQ(actor->count("subscribe"), 1);
  EXPECT_EQ(actor->count("start"), 1);
  // Asked with a trailing slash, although the root is given without one: both spellings have to
  // find the same access context.
  EXPECT_TRUE(quickLook->hasAccessContext(std::string(root) + "/"));
}

TEST_F(ViewerWindowControllerTest, ShowingAMinimisedWindowBringsItBack) {
  const auto controller = make(false, std::nullopt);
  controller->showWindow();
  controller->window()->showMinimized();
  // Without this the last check would also pass on a platform that never minimised the window.
  ASSERT_TRUE(controller->window()->isMinimized());
  controller->showWindow();
  EXPECT_FALSE(controller->window()->isMinimized());
}

TEST_F(ViewerWindowControllerTest, SpacePreviewsTheSelectionAndTheMouseStepsTheHistoryOnlyInItsOwnWindow) {
  const auto controller = make(false, std::nullopt);
  controller->showWindow();
  auto* recorder = new KeyRecorder(controller->content());
  QWidget otherWindow;
  // This recorder sits in a window the controller does not own, so it shows whether keys and
  // buttons are taken from other windows too.
  auto* otherRecorder = new KeyRecorder(&otherWindow);

  auto plain = space();
  send(recorder, plain);
  EXPECT_EQ(recorder->keys, 1) << "nothing selected: Space reaches the content";

  controller->model()->navigation().setSelectedNodePath(std::string(root) + "/f1");
  // Four presses, one for each modifier, take the count from 1 to 5; the plain press that follows
  // must leave it there.
  for (const Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
    auto modified = space(held);
    send(recorder, modified);
  }
  EXPECT_EQ(recorder->keys, 5) << "Space with a modifier is the content's";
  auto previewing = space();
  send(recorder, previewing);
  EXPECT_EQ(recorder->keys, 5) << "plain Space with a selection is taken for the preview";
  // The outcome arrives through the queue in its own time, so the queue is drained until a failure
  // is recorded, for at most 20 seconds.
  ASSERT_TRUE(queue.drainUntil([&] { return !previews->failures.empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(previews->failures, std::vector{QuickLookFailure::missing});
  // The selection still stands in the controller's model, so the window is all that differs from
  // the press before.
  auto elsewhere = space();
  send(otherRecorder, elsewhere);
  EXPECT_EQ(otherRecorder->keys, 1) << "another window's Space passes";

  auto back = press(Qt::BackButton);
  auto forward = press(Qt::ForwardButton);
  auto middle = press(Qt::MiddleButton);
  auto otherBack = press(Qt::BackButton);
  send(recorder, back);
  send(recorder, forward);
  send(recorder, middle);
  send(otherRecorder, otherBack);
  // Back and Forward in the controller's own window become steps and are kept from the content.
  // The other window's Back adds no step and reaches its recorder instead.
  EXPECT_EQ(steps, (std::vector{HistoryStep::back, HistoryStep::forward}));
  EXPECT_EQ(recorder->presses, 1) << "only the middle button reaches the content";
  EXPECT_EQ(otherRecorder->presses, 1);
}

TEST_F(ViewerWindowControllerTest, ClosingSavesTheFrameTearsDownAndReportsAfterTheOwnedActorShutDown) {
  // The controller gets a copy, but both copies work on the same settings, so this one reads what
  // the controller saved.
  const ViewerWindowFrameStore frames{settings};
  const auto controller = make(true, frames);
  controller->showWindow();
  queue.drain();
  int closedReports = 0;
  controller->onWindowWillClose = [&] { ++closedReports; };
  controller->window()->setGeometry(40, 50, 1234, 777);
  QApplication::processEvents();
  const QRect frame = controller->window()->frameGeometry();  // what a user sees moves, decorations included
  const auto moved = frames.storedFrame(root);
  ASSERT_TRUE(moved.has_value()) << "remembered as it moved and resized";
  EXPECT_EQ(moved->width, frame.width());
  EXPECT_EQ(moved->height, frame.height());
  // From here the actor's answers are held back, which splits the close in two. The frame, the
  // preview access and the forwarding must be dealt with by the time closeWindow() returns; the
  // report has to wait for the shutdown to be answered.
  actor->holdReplies = true;
  controller->closeWindow();
  const auto saved = frames.storedFrame(root);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->width, frame.width());
  EXPECT_EQ(saved->height, frame.height());
  EXPECT_FALSE(quickLook->hasAccessContext(std::string(root)));
  EXPECT_FALSE(actor->isSubscribed()) << "the forwarding stopped";
  EXPECT_EQ(actor->count("shutdown"), 1);
  // Draining shows that the report is not simply waiting on the queue: while the reply is held,
  // nothing there may deliver it.
  queue.drain();
  EXPECT_EQ(closedReports, 0) << "not before the actor shut down";
  actor->releaseHeldReplies();
  queue.drain();
  EXPECT_EQ(closedReports, 1);
}

TEST_F(ViewerWindowControllerTest, AFileActionHoldsTheUpdateGateWhileItRuns) {
  using Work = UpdateInstallSafetyGate::ActiveWork;
  std::vector<std::set<Work>> registered;
  // The gate is empty again by the time the test can look, so its work is copied at each change it
  // announces.
  updateGate->relaunchReadinessDidChange = [&] { registered.push_back(updateGate->activeWork()); };
  const auto controller = make(false, std::nullopt);
  // A deletion of nothing fails, but runs its body like any other.
  ActionRequest deletion;
  deletion.kind = ActionRequestKind::delete_;
  deletion.target = "/nonexistent/quorrel-gate-test/item";
  std::optional<ActionService::Result> answer;
  controller->model()->fileActions().actionService()->perform(std::move(deletion), queue,
                                              [&](ActionService::Result result) { answer = std::move(result); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The answer and the release of the gate may come in either order, so the loop waits for both.
  // The deadline turns a lost answer into a failed assertion instead of an endless wait.
  while ((!answer || !updateGate->activeWork().empty()) && std::chrono::steady_clock::now() < deadline) {
    queue.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(updateGate->activeWork().empty());
  // The entry carries the controller's root, /volume/root, and not the path of the item being
  // deleted.
  const std::set<Work> running{{UpdateInstallSafetyGate::Activity::filesystemMutation, std::string(root)}};
  EXPECT_NE(std::ranges::find(registered, running), registered.end()) << "the action held the gate while it ran";
}

TEST_F(ViewerWindowControllerTest, AWindowMovesToAnotherRootsControllerButNeverFromOneOwningItsActor) {
  // This controller owns its actor and so answers with an empty optional; the one below does not
  // own it and gives its window up.
  EXPECT_FALSE(make(true, std::nullopt)->detachWindow().has_value());

  const ViewerWindowFrameStore frames{settings};
  const auto from = make(false, frames);
  from->showWindow();
  queue.drain();
  // Kept to prove later that the very same widget turns up under the new controller.
  QWidget* moving = from->window();
  moving->setGeometry(30, 40, 1200, 700);
  int closes = 0;
  from->onWindowWillClose = [&] { ++closes; };
  std::optional<DetachedHostedWindow> detached = from->detachWindow();
  ASSERT_TRUE(detached.has_value());
  EXPECT_EQ(from->window(), nullptr);
  EXPECT_FALSE(actor->isSubscribed()) << "the old root's forwarding stopped";
  EXPECT_EQ(closes, 0) << "a window given up is not a window closed";

  const auto to = make(false, frames, {}, "/volume/other");
  // Adopted before showWindow(), so that showing acts on the window handed over.
  to->adoptWindow(std::move(*detached));
  to->showWindow();
  EXPECT_EQ(to->window(), moving);
  EXPECT_EQ(moving->windowTitle(), QStringLiteral("Quorrel — /volume/other"));
  // The handover changes the title, the content and the key the frame is stored under, but the
  // window stays where it was on screen.
  EXPECT_EQ(moving->geometry(), QRect(30, 40, 1200, 700));
  EXPECT_EQ(to->content()->parentWidget(), moving) << "the new root's content fills it";
  EXPECT_TRUE(frames.storedFrame("/volume/other").has_value()) << "remembered for the new root";
}

TEST_F(ViewerWindowControllerTest, RecoveryModeReadsAndWritesNoFrame) {
  // A frame is stored for this root first, so a controller that read it would open at 1200 by 700,
  // and one that wrote would change the value under the key.
  ViewerWindowFrameStore{settings}.saveFrame({10, 20, 1200, 700}, root);
  const std::string key = ViewerWindowFrameStore::frameKey(root);
  const auto before = settings->object(key);
  // The second argument turns this store off for reading and writing alike, while the settings
  // below it stay usable.
  const auto controller = make(false, ViewerWindowFrameStore{settings, false});
  EXPECT_NE(controller->window()->size(), QSize(1200, 700));
  controller->showWindow();
  // Resizing and closing are both moments at which an active store saves the frame, so the test
  // goes through each of them.
  controller->window()->resize(1300, 800);
  controller->closeWindow();
  EXPECT_EQ(settings->object(key), before);
}

TEST_F(ViewerWindowControllerTest, SlotsHoldTheirSubsystemsWidgetsOrStayEmpty) {
  ViewerSlotFactories factories;
  // The widget is made as a child of the parent handed in, so Qt deletes it along with that
  // parent.
  factories.fileBrowser = [](ViewerViewModel&, QWidget* parent) {
    auto* browser = new QWidget(parent);
    browser->setObjectName(QStringLiteral("test.file-browser"));
    return browser;
  };
  factories.columnBrowser = [](ViewerViewModel&, QWidget* parent) {
    auto* columns = new QWidget(parent);
    columns->setObjectName(QStringLiteral("test.columns"));
    return columns;
  };
  const auto controller = make(false, std::nullopt, factories);
  controller->showWindow();
  QWidget* window = controller->window();
  EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("test.file-browser")), nullptr);
  EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("viewer.empty-slot")).size(), 2)
      << "the rail and the completeness chip";
  EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("test.columns")), nullptr) << "made once first shown";
  // Both hidden slots are brought up, and one turn of events lets the view build them. Columns has
  // a factory and gets its widget; the file-kind panel has none, so the count of empty slots goes
  // from 2 to 3.
  controller->model()->navigation().showVisualization(VisualizationKind::columns);
  controller->model()->viewOptions().setShowFileKindStats(true);
  QApplication::processEvents();
  QWidget* columns = window->findChild<QWidget*>(QStringLiteral("test.columns"));
  ASSERT_NE(columns, nullptr);
  EXPECT_TRUE(columns->isVisible());
  EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("viewer.empty-slot")).size(), 3)
      << "the file-kind panel's, once shown";
}

TEST_F(ViewerWindowControllerTest, TheHeatmapGivesWayToTheTreemapWhenItsExperimentIsOff) {
  // Both settings are written before the controller is made, so its model starts on the heatmap.
  SettingsStore::setHeatmapVisualizationEnabled(true, *settings);
  SettingsStore::setActiveVisualization(VisualizationKind::heatmap, *settings);
  const auto controller = make(false, std::nullopt);
  controller->showWindow();
  EXPECT_EQ(*controller->model()->navigation().activeVisualization, VisualizationKind::heatmap);
  SettingsStore::setHeatmapVisualizationEnabled(false, *settings);
  // The test posts the notice for the changed setting itself, and draining the queue lets the
  // controller act on it.
  notifications.post(std::string(settings_notifications::experimentalVisualizationsChanged));
  queue.drain();
  EXPECT_EQ(*controller->model()->navigation().activeVisualization, VisualizationKind::treemap);
}

TEST_F(ViewerWindowControllerTest, TheRootViewOpensAtTheTableSplitReleasesItsClampAndDimsWhenAborted) {
  const auto controller = make(false, std::nullopt);
  controller->showWindow();
  ViewerRootView* view = controller->content();
  // Checked before any events are processed, because the first turn releases the clamp; the
  // heights below are read at the same point.
  EXPECT_TRUE(view->isFirstLayoutClampActive());
  // The handle takes up part of the splitter's height, so the split is worked out over what
  // remains for the two panes.
  const int available = view->split()->height() - view->split()->handleWidth();
  EXPECT_EQ(view->browserPane()->height(), static_cast<int>(ViewerRootLayout::splitHeights(available).pane));
  EXPECT_EQ(view->statusBar()->height(), 36);
  QApplication::processEvents();
  EXPECT_FALSE(view->isFirstLayoutClampActive()) << "released one turn after the first show";

  controller->model()->scanState = ViewerScanState::aborted;
  QApplication::processEvents();
  // An abort shows in several places at once: the content stops being interactive, the browser
  // pane gets an enabled graphics effect, and the shield widget becomes visible.
  EXPECT_FALSE(view->isContentInteractive());
  EXPECT_NE(view->browserPane()->graphicsEffect(), nullptr);
  EXPECT_TRUE(view->browserPane()->graphicsEffect()->isEnabled());
  EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("viewer.click-shield"))->isVisible());
  EXPECT_EQ(view->statusBar()->graphicsEffect(), nullptr) << "the status bar stays live";
}


TEST_F(ViewerWindowControllerTest, AFolderWithNothingToDrawSaysWhyInsteadOfShowingAPicture) {
  // Two different kinds of nothing: "empty" has no children, while "spaceless" has one file of 0
  // bytes, and each needs its own message. The 4,096 bytes of data.bin give the root something to
  // draw.
  IndexNode spaceless("spaceless", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  spaceless.addChild(IndexNode("sparse.bin", 0, Timestamp{}, NodeKind::file, std::nullopt));
  IndexNode tree(std::string(root), 0, Timestamp{}, NodeKind::directory, std::nullopt);
  tree.addChild(IndexNode("empty", 0, Timestamp{}, NodeKind::directory, std::nullopt));
  tree.addChild(std::move(spaceless));
  tree.addChild(IndexNode("data.bin", 4096, Timestamp{}, NodeKind::file, std::nullopt));
  const auto controller = make(false, std::nullopt);
  controller->showWindow();
  controller->model()->adoptSnapshot(std::move(tree), 1);
  auto* slot = static_cast<TreemapWidget*>(controller->window()->findChild<QWidget*>(QStringLiteral("viewer.treemap.canvas")));
  ASSERT_NE(slot, nullptr);
  const struct {
    std::string folder;
    QString text;
  } cases[] = {
      {"/empty", QStringLiteral("This folder is empty.")},
      {"/spaceless", QStringLiteral("Nothing in this folder takes up disk space.")},
      {"", QStringLiteral("Laying out the treemap…")},
  };
  for (const auto& testCase : cases) {
    controller->model()->navigation().zoom(std::string(root) + testCase.folder);
    // Read straight after zoom(), with no queue drained and no events run. The empty suffix stands
    // for the root, whose picture is still to come, so it shows the waiting text.
    EXPECT_EQ(slot->placeholderText(), testCase.text) << testCase.folder;
  }
}

}  // namespace
}  // namespace quorrel
