/*
 * Checks the column view of a folder tree against a real ViewerViewModel that holds a small fixed
 * tree. Selection runs both ways: the model's selection moves the columns, and a row chosen in the
 * columns reaches the model. Menu actions go to hooks that record previews and requests instead of
 * carrying them out. Work travels through both the Qt event loop and the MainQueue, so a test
 * calls settle after a change before it looks at the view.
 */
#include "Quorrel/viewer/browsers/ui/ColumnBrowserView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColumnView>
#include <QMenu>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/viewer/browsers/ui/ColumnBrowserItemModel.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

constexpr std::string_view columnViewRoot = "/r";

IndexNode columnViewNode(std::string_view name, std::int64_t size, NodeKind kind = NodeKind::file) {
  return IndexNode(name, size, Timestamp(), kind, std::nullopt);
}

// /r: big/ (deep/ with inner.bin 300, side.txt 50), c.txt 200, a.txt 100.
IndexNode columnViewTree() {
  // Folders are given size 0 and take their totals from their children: big shows 350 bytes, 300
  // from deep plus 50. The top rows come out as big, c.txt, a.txt, which is what the row numbers
  // 0, 1 and 2 in the tests rely on.
  IndexNode deep("deep", 0, Timestamp(), NodeKind::directory, std::nullopt);
  deep.addChild(columnViewNode("inner.bin", 300));
  IndexNode big("big", 0, Timestamp(), NodeKind::directory, std::nullopt);
  big.addChild(deep);
  big.addChild(columnViewNode("side.txt", 50));
  IndexNode root("r", 0, Timestamp(), NodeKind::directory, std::nullopt);
  root.addChild(big);
  root.addChild(columnViewNode("c.txt", 200));
  root.addChild(columnViewNode("a.txt", 100));
  return root;
}

class ColumnBrowserViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before any widget is built. The model then gets its tree
    // before the view is made on it.
    ensureOffscreenApplication();
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(columnViewRoot);
    model = ViewerViewModel::make({.mainQueue = queue, .clock = clock, .settings = settings,
                                   .notifications = notifications,
                                   .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); }},
                                  std::move(arguments));
    model->adoptSnapshot(columnViewTree(), 1);
    ColumnBrowserHooks hooks;
    hooks.menuEnvironment = [this] {
      NodeContextMenu::Environment environment;
      environment.offersCompression = false;
      environment.preview = [this](const std::string& path) { previews.push_back(path); };
      return environment;
    };
    hooks.onContextMenu = [this](ActionRequest request) { requests.push_back(std::move(request)); };
    view = std::make_unique<ColumnBrowserView>(queue, *model, std::move(hooks));
    view->resize(900, 400);
    // The view must be shown, because isVisible is false for the children of a hidden window.
    view->show();
    settle();
  }

  // Lets the view's refresh and the model's posted tasks run, in whatever order they come.
  void settle() {
    // Qt events can post to the queue and queued tasks can cause Qt events, so the two take turns.
    // Five is a fixed number, not a check for rest: a longer chain of work would be cut short.
    for (int turn = 0; turn < 5; ++turn) {
      QApplication::processEvents();
      queue.drain();
    }
  }

  std::string currentPath() const {
    // An index without a node gives null, as when no row is current; the word none then shows up
    // in the failure text.
    const ColumnBrowserNodeBox* box = ColumnBrowserItemModel::box(view->columns()->currentIndex());
    return box != nullptr ? box->path : std::string("none");
  }

  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("column-browser-view-test", {});
  std::shared_ptr<ViewerViewModel> model;
  // Declared after the queue and the model it refers to, so it is destroyed before them.
  std::unique_ptr<ColumnBrowserView> view;
  std::vector<std::string> previews;
  std::vector<ActionRequest> requests;
};

TEST_F(ColumnBrowserViewTest, TheColumnsShowTheViewersSelectionAndReportTheUsers) {
  QAbstractItemModel* items = view->columns()->model();
  ASSERT_EQ(items->rowCount(QModelIndex()), 3);
  const QModelIndex big = items->index(0, 0, QModelIndex());
  EXPECT_EQ(items->data(big, Qt::DisplayRole).toString(), QStringLiteral("big   350 bytes"));
  const QModelIndex deep = items->index(0, 0, big);
  // Parent must undo index: a row leads back to the index it was opened under, and a top row to
  // the invalid index.
  EXPECT_EQ(items->parent(deep), big);
  EXPECT_EQ(items->parent(big), QModelIndex());
  EXPECT_EQ(items->rowCount(items->index(1, 0, QModelIndex())), 0) << "a file opens no column";

  model->navigation().selectNode("/r/big/deep/inner.bin", ViewerViewModel::SelectionHistoryPolicy::committed);
  settle();
  EXPECT_EQ(currentPath(), "/r/big/deep/inner.bin");

  // Setting the current index stands in for the user's choice. The model's reply must then leave
  // the columns on that same row.
  view->columns()->setCurrentIndex(items->index(2, 0, QModelIndex()));
  settle();
  EXPECT_EQ(*model->navigation().selectedNodePath, "/r/a.txt") << "the user's choice reaches the viewer";
  EXPECT_EQ(currentPath(), "/r/a.txt");

  // The tree is built anew with the same paths, so the place has to be found again by path.
  model->adoptSnapshot(columnViewTree(), 2);
  settle();
  EXPECT_EQ(currentPath(), "/r/a.txt") << "a new tree keeps the place";
}

TEST_F(ColumnBrowserViewTest, TheMenuActsOnTheSelectedRowWhenNoRowWasClicked) {
  // The point lies outside every column, so the menu has only the selection to go by. The caller
  // owns the menu it gets.
  std::unique_ptr<QMenu> empty(view->makeContextMenu(QPoint(-100, -100)));
  EXPECT_TRUE(empty->isEmpty()) << "nothing clicked or selected";

  model->navigation().selectNode("/r/c.txt", ViewerViewModel::SelectionHistoryPolicy::committed);
  settle();
  std::unique_ptr<QMenu> menu(view->makeContextMenu(QPoint(-100, -100)));
  QStringList titles;
  for (QAction* action : menu->actions()) {
    titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  EXPECT_EQ(titles.join(QLatin1Char('|')), QStringLiteral("Quick Preview|-|Reveal in File Manager|-|Move to Trash|Delete Permanently…"));
  // Separators count as actions, so index 0 is Quick Preview and index 4 is Move to Trash.
  menu->actions()[0]->trigger();
  menu->actions()[4]->trigger();
  EXPECT_EQ(previews, std::vector<std::string>{"/r/c.txt"});
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].kind, ActionRequestKind::moveToTrash);
  EXPECT_EQ(requests[0].target, "/r/c.txt");

  model->navigation().selectNode("/r/big/deep/inner.bin", ViewerViewModel::SelectionHistoryPolicy::committed);
  settle();
  const QRect firstRow = view->columns()->visualRect(view->columns()->model()->index(0, 0, QModelIndex()));
  // With inner.bin selected, the columns leading to it have big and deep as their selected rows.
  // This point shares the first column's x but lies 200 pixels under its first row, past all three
  // rows, as the assert confirms.
  const QPoint besideTheRows(firstRow.center().x(), firstRow.bottom() + 200);
  ASSERT_FALSE(view->columns()->indexAt(besideTheRows).isValid());
  std::unique_ptr<QMenu> beside(view->makeContextMenu(besideTheRows));
  ASSERT_FALSE(beside->isEmpty());
  beside->actions()[0]->trigger();
  EXPECT_EQ(previews.back(), "/r/big") << "the clicked column's selected row, not the deepest selection";
}

TEST_F(ColumnBrowserViewTest, AnEmptyFolderSaysSoInPlaceOfEmptyColumns) {
  // The notice exists from the start and is merely hidden, so the pointer found here is used again
  // after the folder turns empty.
  const QWidget* notice = view->findChild<QWidget*>(QStringLiteral("viewer.column-browser.empty"));
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->isVisible());
  EXPECT_TRUE(view->columns()->isVisible());
  model->adoptSnapshot(IndexNode("r", 0, Timestamp(), NodeKind::directory, std::nullopt), 2);
  settle();
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(view->columns()->isVisible());
}

TEST_F(ColumnBrowserViewTest, ColumnsShareTheWidthAtNoLessThanTheMinimum) {
  // The widths fit as many columns of at least 200 as the area holds. 1125 holds five and 900
  // holds four, 225 each; 399 holds one, which takes it all; 150 holds none, so the column stays
  // at 200 and is wider than the area.
  const struct {
    int areaWidth;
    int columnWidth;
  } cases[] = {{1125, 225}, {900, 225}, {399, 399}, {150, 200}};
  for (const auto& wide : cases) {
    view->resize(wide.areaWidth, 400);
    // Deeper columns opened after the resize, where a column opened before once was.
    model->navigation().selectNode("/r/c.txt", ViewerViewModel::SelectionHistoryPolicy::committed);
    settle();
    model->navigation().selectNode("/r/big/deep/inner.bin", ViewerViewModel::SelectionHistoryPolicy::committed);
    settle();
    // value gives 0 for a column that is not there, so too few columns fail the check instead of
    // reading out of range.
    EXPECT_EQ(view->columns()->columnWidths().value(0), wide.columnWidth) << wide.areaWidth;
    EXPECT_EQ(view->columns()->columnWidths().value(2), wide.columnWidth) << "deeper columns alike";
  }
}

}  // namespace
}  // namespace quorrel
