/*
 * Drives the real change log window offscreen, on a viewer model whose journal is filled by hand.
 * Selecting a row moves the viewer's selection, double-clicking also records a history step and
 * raises the viewer, and Space asks for a preview through a key monitor that acts before the list
 * sees the key. The fixture records previews and raises through the callbacks given to the window
 * factory, and counts the key presses that still reach the list.
 */
#include "Quorrel/changelog/ui/ChangeLogWindowController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorrel/changelog/ui/ChangeLogView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// Counts the key presses that get past the app's filters to the object it watches.
struct ChangeLogKeyCounter final : QObject {
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    presses += event->type() == QEvent::KeyPress ? 1 : 0;
    // Returning false lets the event go on to the list, so counting does not change what is being
    // tested.
    return false;
  }
};

class ChangeLogWindowControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs an application object before the first widget is created, so this comes before the
    // window is made.
    ensureOffscreenApplication();
    model = harness.make();
    model->adoptSnapshot(ViewerModelHarness::tree(2), 1);
    harness.queue.drain();
    // One batch each, so the log lists them newest first: f0, gone, f1.
    arrive(1, "f1", FSDelta::Kind::modified);
    arrive(2, "gone", FSDelta::Kind::removed);
    arrive(3, "f0", FSDelta::Kind::added);
    controller = changeLogWindowFactory([this](const std::string& path) { previews.push_back(path); },
                                        [this] { ++viewerRaised; })(*model);
    // A borrowed pointer to the object that `controller` owns; it must not be used after the
    // controller is reset.
    window = dynamic_cast<ChangeLogWindowController*>(controller.get());
    window->present(std::nullopt);
    window->window()->activateWindow();
    // Lets the activation take effect before focus is given to the list, because the tests depend
    // on the list being the focus widget.
    QApplication::processEvents();
    list()->setFocus();
    list()->installEventFilter(&listKeys);
  }
  void TearDown() override {
    // The window goes first, while the model it was made for is still alive; draining then runs
    // whatever is left on the queue.
    controller.reset();
    harness.queue.drain();
  }

  // A journal batch of one change below the root, shown at once.
  void arrive(std::uint64_t sequence, const std::string& name, FSDelta::Kind kind) {
    VolumeChangeJournalSnapshot journal;
    journal.epoch = 1;
    // Batches carry one change each and are numbered from 1, so the sequence is also the running
    // total: after the third the badge reads "3 recent".
    journal.totalCount = sequence;
    journal.entries.push_back({sequence, 1, 1, Timestamp{}, {std::string(ViewerModelHarness::root) + "/" + name, kind}});
    model->changeLog().appendChangeJournal(journal);
    model->changeLog().publishChangeLog();
  }
  QListView* list() const { return window->view()->list(); }
  void selectRow(int row) {
    list()->selectionModel()->setCurrentIndex(list()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
  }
  // Sends Space and tells how many previews were made so far.
  std::size_t previewsAfterSpace(QWidget* target, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, held, QStringLiteral(" "));
    QApplication::sendEvent(target, &space);
    return previews.size();
  }

  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model;
  std::unique_ptr<ViewerAuxiliaryWindow> controller;
  ChangeLogWindowController* window = nullptr;
  std::vector<std::string> previews;
  int viewerRaised = 0;
  ChangeLogKeyCounter listKeys;
};

TEST_F(ChangeLogWindowControllerTest, WindowIsTitledAndSized) {
  EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Changes \u2014 /volume/root"));
  EXPECT_EQ(window->window()->minimumSize(), QSize(720, 440));
  EXPECT_EQ(window->window()->size(), QSize(860, 560));
  EXPECT_EQ(window->view()->findChild<QLabel*>(QStringLiteral("changes.count"))->text(), QStringLiteral("3 recent"));
}

TEST_F(ChangeLogWindowControllerTest, SelectingRevealsWithoutHistoryAndSpacePreviews) {
  ASSERT_EQ(QApplication::focusWidget(), list());
  const std::size_t steps = model->navigation().investigationHistory().entries.size();
  selectRow(0);
  EXPECT_EQ(*model->navigation().selectedNodePath, "/volume/root/f0");
  // Moving through the rows must not fill the investigation history; a double-click is what adds a
  // step.
  EXPECT_EQ(model->navigation().investigationHistory().entries.size(), steps);
  EXPECT_EQ(previewsAfterSpace(list()), 1U);
  EXPECT_EQ(previews.back(), "/volume/root/f0");
  EXPECT_EQ(listKeys.presses, 0) << "the previewing Space is consumed";

  // Space with a modifier is not a preview request and passes on to the list, adding three to its
  // key count.
  for (const Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier}) {
    EXPECT_EQ(previewsAfterSpace(list(), held), 1U) << held;
  }
  QWidget other;
  other.show();
  EXPECT_EQ(previewsAfterSpace(&other), 1U) << "another window's Space passes";

  selectRow(1);  // Deleted
  EXPECT_FALSE(window->previewSelection().path);
  EXPECT_EQ(previewsAfterSpace(list()), 1U);
  // Three presses with a modifier and one on the deleted row make four. The Space sent to the
  // other widget never went to the list, so it is not counted.
  EXPECT_EQ(listKeys.presses, 4) << "every other Space reaches the list";
}

TEST_F(ChangeLogWindowControllerTest, ReopeningKeepsOneMonitor) {
  selectRow(0);
  // Presenting has already installed the monitor, so this is a second installation. Closing must
  // still leave none behind.
  window->installQuickLookKeyMonitor();
  window->close();
  EXPECT_FALSE(window->hasQuickLookKeyMonitor());
  EXPECT_EQ(previewsAfterSpace(list()), 0U) << "closed: no monitor";
  window->present(std::nullopt);
  window->present(std::nullopt);
  window->window()->activateWindow();
  QApplication::processEvents();
  list()->setFocus();
  // After presenting twice, one Space gives one preview; a second monitor left in place could
  // raise the total to two.
  EXPECT_EQ(previewsAfterSpace(list()), 1U);
}

TEST_F(ChangeLogWindowControllerTest, ActivatingRevealsWithHistoryAndRaisesTheViewer) {
  const std::size_t steps = model->navigation().investigationHistory().entries.size();
  // Rows run newest first, so row 2 is the first change to arrive, f1.
  Q_EMIT list()->doubleClicked(list()->model()->index(2, 0));
  EXPECT_EQ(*model->navigation().selectedNodePath, "/volume/root/f1");
  EXPECT_EQ(model->navigation().investigationHistory().entries.size(), steps + 1);
  EXPECT_EQ(viewerRaised, 1);
  Q_EMIT list()->doubleClicked(list()->model()->index(1, 0));  // Deleted: inert
  EXPECT_EQ(viewerRaised, 1);
}

}  // namespace
}  // namespace quorrel
