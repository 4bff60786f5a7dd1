/*
 * Drives the heat map, the largest-files list and the growth view against one view model and
 * checks what they show and what they write back. Input such as a click or a key changes the
 * model's navigation, the test then calls refresh as the window would, and queued jobs run when
 * the harness queue is drained. Because the clock and the queue are both under the test's control,
 * passing states such as a progress footer can be observed before and after they end.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>
#include <string>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/visualizations/ui/GrowthView.h"
#include "Quorrel/viewer/visualizations/ui/HeatmapWidget.h"
#include "Quorrel/viewer/visualizations/ui/LeaderboardView.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// The three views of one model on a small tree: films/ (two films), music/ (one song) and a
// document in the root; the views' jobs run as the test drains.
class AggregateViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    // The folders are given size 0 and the files carry 9,000, 1,000, 3,000 and 500, values far
    // enough apart to fix the order of rows in the tests.
    IndexNode tree(ViewerModelHarness::root, 0, Timestamp{}, NodeKind::directory, std::nullopt);
    IndexNode films("films", 0, Timestamp{}, NodeKind::directory, std::nullopt);
    films.addChild(IndexNode("long.mp4", 9'000, Timestamp{}, NodeKind::file, std::nullopt));
    films.addChild(IndexNode("short.mp4", 1'000, Timestamp{}, NodeKind::file, std::nullopt));
    IndexNode music("music", 0, Timestamp{}, NodeKind::directory, std::nullopt);
    music.addChild(IndexNode("song.mp3", 3'000, Timestamp{}, NodeKind::file, std::nullopt));
    tree.addChild(std::move(films));
    tree.addChild(std::move(music));
    tree.addChild(IndexNode("notes.pdf", 500, Timestamp{}, NodeKind::file, std::nullopt));
    model->adoptSnapshot(std::move(tree), 1);
    window = std::make_unique<QWidget>();
    window->resize(900, 500);
  }
  void TearDown() override {
    // The window owns the views, so they go first, before the model they use is stopped; the
    // remaining jobs are settled after that.
    window.reset();
    model->stop();
    settleBackgroundWork(harness.queue);
  }

  template <class View>
  View* show() {
    // The window becomes the parent and deletes the view, so the returned pointer is valid until
    // TearDown.
    auto* view = new View(model, environment, window.get());
    view->resize(900, 500);
    window->show();
    view->refresh();
    settle();
    view->refresh();  // as the window does after each change of the model
    return view;
  }
  void settle() {
    // A job may post events and an event may post jobs, so the two are run in turns; the fixed
    // count keeps endless reposting between them from hanging the test.
    for (int turn = 0; turn < 5; ++turn) {
      harness.queue.drain();
      QApplication::processEvents();
    }
  }
  // Goes straight to the target, so the key arrives whether or not the offscreen window has the
  // focus.
  static void press(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  std::string path(std::string_view name) const { return std::string(ViewerModelHarness::root) + "/" + std::string(name); }

  // Members are destroyed in reverse order, so the harness, whose parts the model and the
  // environment are built from, must stay first.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  AggregateViewEnvironment environment{harness.clock, harness.queue, harness.notifications, harness.settings};
  std::unique_ptr<QWidget> window;
};

TEST_F(AggregateViewsTest, TheHeatMapShadesCellsWithinEachRowAndOpensFolderRows) {
  auto* heatmap = show<HeatmapWidget>();
  ASSERT_FALSE(heatmap->showsProgress());
  ASSERT_TRUE(model->heatmapModel->has_value());
  QImage picture = heatmap->canvas()->grab().toImage();
  // Row 0 is films: its video cell is the row's largest, its audio cell empty.
  const QColor strong = picture.pixelColor(heatmap->cellRect(0, 1).center().toPoint());
  const QColor faint = picture.pixelColor(heatmap->cellRect(0, 2).center().toPoint());
  const QColor ground = heatmap->canvas()->palette().color(QPalette::Window);
  // Sums the channel differences from the background, so the check works on a light or a dark
  // palette.
  const auto distance = [&](const QColor& color) {
    return std::abs(color.red() - ground.red()) + std::abs(color.green() - ground.green()) +
           std::abs(color.blue() - ground.blue());
  };
  // The added 20 keeps the check meaningful when the empty cell matches the background: with a
  // faint distance of 0, the strong cell must still exceed 20.
  EXPECT_GT(distance(strong), 4 * distance(faint) + 20);

  const QPointF header = heatmap->cellRect(1, 0).center();
  QMouseEvent click(QEvent::MouseButtonPress, header, heatmap->canvas()->mapToGlobal(header), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(heatmap->canvas(), &click);
  EXPECT_EQ(*model->navigation().selectedNodePath, path("music"));
  // Refreshing lets the view's cursor follow the selection to row 1, music, so that Up leads to
  // row 0, films.
  heatmap->refresh();

  heatmap->canvas()->setFocus();
  press(heatmap->canvas(), Qt::Key_Up);
  heatmap->refresh();
  settle();
  EXPECT_EQ(*model->navigation().selectedNodePath, path("films")) << "the cursor followed the selection to music, then moved up";
  EXPECT_EQ(heatmap->footerText(), QStringLiteral("Updating Heat Map selection..."));
  EXPECT_TRUE(heatmap->showsFooterSpinner());
  // A screen reader hears the cell under the cursor as the value, how to move on as the hint.
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(heatmap->canvas());
  ASSERT_NE(spoken, nullptr);
  EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("File-kind heatmap"));
  EXPECT_TRUE(spoken->text(QAccessible::Value).startsWith(QStringLiteral("films, Path ")))
      << spoken->text(QAccessible::Value).toStdString();
  EXPECT_TRUE(spoken->text(QAccessible::Description).endsWith(QStringLiteral("Return opens the films directory.")));
  // The progress footer holds until the clock moves; 900 milliseconds are enough for it to give
  // way to the resting text.
  harness.advance(std::chrono::milliseconds(900));
  settle();
  EXPECT_EQ(heatmap->footerText(),
            QStringLiteral("Cells are normalized within each row so smaller directories remain readable."));
  EXPECT_FALSE(heatmap->showsFooterSpinner());
}

TEST_F(AggregateViewsTest, TheHeatMapOfAFolderWithoutFilesSaysSo) {
  // A zoom onto a file leaves no folder content to chart, which brings up the empty state.
  model->navigation().zoom(path("notes.pdf"));
  auto* heatmap = show<HeatmapWidget>();
  EXPECT_EQ(heatmap->emptyTitle(), QStringLiteral("No file kinds"));
}

TEST_F(AggregateViewsTest, LargestFilesFollowTheSettingsAndKeepASelectionTheyCannotShow) {
  auto* list = show<LeaderboardView>();
  EXPECT_EQ(list->headerText(), QStringLiteral("4 files"));
  EXPECT_EQ(list->list()->model()->rowCount(), 4);
  // Taken before the design change, so an equal count afterwards means no ranking was run again.
  const std::int64_t completed = model->leaderboardPipeline.completedCount();
  SettingsStore::setLeaderboardRowDesign(LeaderboardRowDesign::bars, *harness.settings);
  harness.notifications.post(Notification{std::string(settings_notifications::leaderboardSettingsChanged), {}, {}});
  settle();
  EXPECT_EQ(list->rowDesign(), LeaderboardRowDesign::bars);
  EXPECT_EQ(model->leaderboardPipeline.completedCount(), completed) << "a design change asks for no new ranking";
  EXPECT_EQ(list->list()->visualRect(list->list()->model()->index(0, 0)).height(), 54);

  // A folder has no row in a list of files, so the view must show its note and leave the selection
  // alone.
  model->navigation().selectNode(path("films"), ViewerViewModel::SelectionHistoryPolicy::committed);
  list->refresh();
  settle();
  EXPECT_TRUE(list->showsSelectionNote());
  EXPECT_EQ(*model->navigation().selectedNodePath, path("films")) << "the list does not clear what it cannot show";

  // Rows run from the largest file down: 9,000, 3,000, 1,000, 500. Row 1 is therefore song.mp3,
  // with 3,000.
  list->list()->setCurrentIndex(list->list()->model()->index(1, 0));
  settle();
  EXPECT_EQ(*model->navigation().selectedNodePath, path("music/song.mp3"));
  press(list->list(), Qt::Key_Return);
  EXPECT_EQ(*model->navigation().selectedNodePath, path("music/song.mp3"));
  EXPECT_TRUE(model->navigation().canGoBack.get()) << "Return opened the item with a history entry";

  // Narrowed, the rows narrow with the list: their sizes at the right edge stay in view.
  list->resize(420, 500);
  settle();
  QListView* rows = list->list();
  EXPECT_LE(rows->visualRect(rows->model()->index(0, 0)).right(), rows->viewport()->width());
  EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
}

TEST_F(AggregateViewsTest, GrowthAsksForAStartingScanAndShowsBothColumns) {
  // Set before the view is shown, so its first state is the one for a running scan.
  model->scanState = ViewerScanState::scanning;
  auto* growth = show<GrowthView>();
  EXPECT_EQ(growth->content(), GrowthViewState::MainContent::chooseStartingScan);
  EXPECT_FALSE(growth->panelButton()->isEnabled()) << "the scan is still running";
  EXPECT_EQ(growth->panelButton()->toolTip().toStdString(), GrowthViewState::waitText);
  const auto* steps = growth->findChild<QLabel*>(QStringLiteral("viewer.growth.steps"));
  // A wrapping label needs more height when it is narrow; less than heightForWidth would cut off
  // its last lines.
  EXPECT_GE(steps->height(), steps->heightForWidth(steps->width())) << "every line of the steps shows";

  settleBackgroundWork(harness.queue);  // the comparison asked for on showing has ended
  model->growthBaseline().reportBaselineFailure(ViewerGrowthBaseline::BaselineFailure::storageLimit);
  growth->refresh();
  EXPECT_TRUE(growth->banner()->isVisibleTo(window.get()));
  model->growthBaseline().dismissBaselineFailure();
  growth->refresh();
  EXPECT_FALSE(growth->banner()->isVisibleTo(window.get()));
  EXPECT_TRUE(model->growthBaseline().baselineFailure->has_value()) << "dismissed, not cleared";

  model->growthBaseline().showForTesting({.baselineDate = Timestamp(std::chrono::seconds(1'600'000'000))});
  growth->refresh();  // a new starting scan: the comparison is asked for again
  settleBackgroundWork(harness.queue);
  growth->refresh();
  EXPECT_EQ(growth->content(), GrowthViewState::MainContent::comparisonUnavailable) << "this model has no store";
  // Puts finished results in directly, since this model cannot produce a comparison. The 2,000
  // equals the sum of the two changes, 3,000 and -1,000.
  model->growthComparison().setGrowthTab(GrowthTabModel{*model->growthBaseline().baselineDate.get(), 2'000,
                                     {{path("films/long.mp4"), "long.mp4", 3'000, 9'000, GrowthNode::Status::grown}},
                                     {{path("gone.txt"), "gone.txt", -1'000, 0, GrowthNode::Status::removed}}});
  growth->refresh();
  settle();
  ASSERT_EQ(growth->content(), GrowthViewState::MainContent::results);
  QListView* growers = growth->list(GrowthViewState::Column::growers);
  QListView* shrinkers = growth->list(GrowthViewState::Column::shrinkers);
  EXPECT_EQ(growers->model()->rowCount(), 1) << growers->objectName().toStdString();
  growers->setCurrentIndex(growers->model()->index(0, 0));
  settle();
  EXPECT_EQ(*model->navigation().selectedNodePath, path("films/long.mp4"));
  // Selecting in one list clears the other, and that clearing must not overwrite the row just
  // chosen.
  shrinkers->setCurrentIndex(shrinkers->model()->index(0, 0));
  settle();
  EXPECT_EQ(growth->state().selectedPath(), path("gone.txt")) << "the growers list letting go kept the new row";
  EXPECT_FALSE(model->navigation().selectedNodePath->has_value()) << "a deleted item is reported as no selection";
}

}  // namespace
}  // namespace quorrel
