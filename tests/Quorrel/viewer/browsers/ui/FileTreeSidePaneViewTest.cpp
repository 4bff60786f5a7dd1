/*
 * Checks the side pane's list and its lanes against a real ViewerViewModel with a small tree.
 * Mouse and key presses go in as Qt events, and the results are read from the model's navigation
 * state and from the rows on show. One MainQueue serves both the main work and the building of
 * rows, so draining it in turn with Qt's events brings the pane to rest. Whatever the pane should
 * start with has to be set before open builds it.
 */
#include "Quorrel/viewer/browsers/ui/FileTreeSidePaneView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QKeyEvent>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/browsers/ui/FileTreeRowItemModel.h"
#include "Quorrel/viewer/browsers/ui/PathChainView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

IndexNode paneViewNode(std::string_view name, std::int64_t size, NodeKind kind = NodeKind::file) {
  return IndexNode(name, size, Timestamp(), kind, std::nullopt);
}

// /r: big/ (inner.bin 300), c.txt 200, a.txt 100.
IndexNode paneViewTree() {
  IndexNode big("big", 0, Timestamp(), NodeKind::directory, std::nullopt);
  big.addChild(paneViewNode("inner.bin", 300));
  IndexNode root("r", 0, Timestamp(), NodeKind::directory, std::nullopt);
  root.addChild(big);
  root.addChild(paneViewNode("c.txt", 200));
  root.addChild(paneViewNode("a.txt", 100));
  return root;
}

// The point is in the target's own coordinates. Row positions come from visualRect, which measures
// in the viewport, so the viewport has to be the target. sendEvent delivers the event before it
// returns.
void paneViewPress(QWidget* target, QEvent::Type type, const QPoint& at) {
  QMouseEvent press(type, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

void paneViewKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

class FileTreeSidePaneViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = "/r";
    model = ViewerViewModel::make({.mainQueue = queue, .clock = clock, .settings = settings,
                                   .notifications = notifications,
                                   .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); }},
                                  std::move(arguments));
    model->adoptSnapshot(paneViewTree(), 1);
  }
  void TearDown() override {
    // The view goes first, so tasks it left behind run after its end but while the queue and the
    // model still exist.
    view.reset();
    queue.drain();
  }

  // Rows are built on the test's queue too, so draining it runs every build in order.
  void open() {
    view = std::make_unique<FileTreeSidePaneView>(
        FileTreeSidePaneView::Services{queue, queue, clock, settings, notifications}, *model, FileTreeSidePaneHooks{},
        FileTreeSidePanePlacement::bottom);
    view->resize(900, 400);
    view->show();
    settle();
  }
  void settle() {
    // New rows can call for another Qt pass, and a Qt event can post more work, so the two
    // alternate for a fixed six turns.
    for (int turn = 0; turn < 6; ++turn) {
      QApplication::processEvents();
      queue.drain();
    }
  }
  std::vector<std::string> shownPaths(const QListView* list) const {
    std::vector<std::string> paths;
    // The cast is unchecked: it holds only for lists whose model is a FileTreeRowItemModel, as
    // with the details list and the lanes here.
    for (const FileTreeRow& row : static_cast<FileTreeRowItemModel*>(list->model())->rows()) {
      paths.push_back(row.path);
    }
    return paths;
  }
  QPoint rowCentre(QListView* list, int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }

  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("file-tree-side-pane-view-test", {});
  std::shared_ptr<ViewerViewModel> model;
  std::unique_ptr<FileTreeSidePaneView> view;
};

TEST_F(FileTreeSidePaneViewTest, TheDetailsListSelectsOpensAndTintsTheSelection) {
  open();
  QListView* list = view->list();
  ASSERT_EQ(shownPaths(list), (std::vector<std::string>{"/r/big", "/r/c.txt", "/r/a.txt"}));

  paneViewPress(list->viewport(), QEvent::MouseButtonPress, rowCentre(list, 1));
  settle();
  EXPECT_EQ(*model->navigation().selectedNodePath, "/r/c.txt");
  const QImage picture = list->viewport()->grab().toImage();
  // Both samples sit at the same x in neighbouring rows, 200 pixels right of the centre. Widget
  // positions match image pixels only at a device pixel ratio of 1.
  const QColor selected = picture.pixelColor(rowCentre(list, 1) + QPoint(200, 0));
  const QColor plain = picture.pixelColor(rowCentre(list, 2) + QPoint(200, 0));
  EXPECT_NE(selected, plain) << "the selected row is tinted";

  // Down moves from row 1 to row 2, so the key works from the selection the press has made.
  paneViewKey(list, Qt::Key_Down);
  settle();
  EXPECT_EQ(*model->navigation().selectedNodePath, "/r/a.txt");

  // A double click on a folder zooms the pane into it: its children replace the rows, and row 0 is
  // inner.bin by the time the menu is asked for.
  paneViewPress(list->viewport(), QEvent::MouseButtonDblClick, rowCentre(list, 0));
  settle();
  EXPECT_EQ(*model->navigation().sidePaneZoomedPath, "/r/big");
  EXPECT_EQ(shownPaths(view->list()), std::vector<std::string>{"/r/big/inner.bin"});
  std::unique_ptr<QMenu> menu(view->makeContextMenu(list, rowCentre(list, 0)));
  EXPECT_FALSE(menu->isEmpty());
}

TEST_F(FileTreeSidePaneViewTest, LanesRunDownToTheSelection) {
  // The style and the selection are set before open, so the pane is built with lanes from the
  // outset.
  SettingsStore::setFileBrowserDisplayStyle(FileBrowserDisplayStyle::columnBrowser, *settings);
  model->navigation().selectNode("/r/big/inner.bin", ViewerViewModel::SelectionHistoryPolicy::committed);
  open();
  const auto lanes = view->laneLists();
  // One lane lists /r and the next lists big. The selected file inner.bin opens no lane of its
  // own.
  ASSERT_EQ(lanes.size(), 2u);
  EXPECT_EQ(shownPaths(lanes[1]), std::vector<std::string>{"/r/big/inner.bin"});
  // The minimum width is measured on the widget that holds the list, as the list itself may be
  // narrower.
  EXPECT_GE(lanes[0]->parentWidget()->width(), 220);
}

}  // namespace
}  // namespace quorrel
