/*
 * Checks how the viewer's auxiliary windows create, reuse and release the Search & Filter window,
 * and what that window answers once its model is gone. open() builds or shows the window for the
 * model passed in, and the tests then find it among the application's top-level widgets. They hold
 * it in a QPointer, which turns null when the widget is destroyed, so survival and release can
 * both be checked.
 */
#include "Quorrel/viewer/content/ui/ViewerSearchFilterWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include "Quorrel/search/ui/ConditionEditorView.h"
#include "Quorrel/search/ui/SearchFilterWindow.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel::testing {
namespace {

// The viewer's Search & Filter window through the auxiliary windows its owner keeps.
class ViewerSearchFilterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureOffscreenApplication(); }
  void TearDown() override {
    // The windows go before the model they were opened on, and the queue is settled once neither
    // is left to use it.
    windows.reset();
    model.reset();
    settleBackgroundWork(harness.queue);
  }

  static SearchFilterWindow* shownSearchWindow() {
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
      // The visibility test passes over a window that was closed but is still alive.
      if (auto* window = dynamic_cast<SearchFilterWindow*>(candidate); window && window->isVisible()) {
        return window;
      }
    }
    return nullptr;
  }

  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  std::unique_ptr<ViewerAuxiliaryWindows> windows = [] {
    ViewerAuxiliaryWindows::Factories factories;
    // The table is indexed by window kind, and this is the one entry filled, so the tests open no
    // other kind.
    factories[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::investigationFilter)] =
        searchFilterWindowFactory({.offersCompression = true, .preview = {}, .bringsToFront = false});
    return std::make_unique<ViewerAuxiliaryWindows>(std::move(factories));
  }();
};

TEST_F(ViewerSearchFilterWindowTest, ASecondRequestShowsTheSameWindowAndClosingTheOwnerReleasesIt) {
  windows->open(ViewerAuxiliaryWindowKind::investigationFilter, *model);
  QPointer<SearchFilterWindow> first = shownSearchWindow();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Search & Filter \u2014 /volume/root"));
  first->editor()->textField()->setText(QStringLiteral("report"));
  // QLineEdit emits textEdited for typing but not for setText(), so the signal is raised by hand
  // for the draft to follow.
  first->editor()->textField()->textEdited(QStringLiteral("report"));
  EXPECT_EQ(model->investigation().investigationDraft->text, "report");

  // Closing by hand must only hide the window: the second open() has to bring back the same object
  // with its text kept.
  first->close();
  windows->open(ViewerAuxiliaryWindowKind::investigationFilter, *model);
  QCoreApplication::processEvents();
  EXPECT_EQ(shownSearchWindow(), first.data());
  EXPECT_EQ(first->editor()->textField()->text(), QStringLiteral("report"));

  windows->closeAll();
  // No event turn comes in between, so the window has to be destroyed by the time closeAll()
  // returns.
  EXPECT_TRUE(first.isNull());
}

TEST_F(ViewerSearchFilterWindowTest, AWindowWhoseViewerIsGoneReadsEmptyAndAsksNothing) {
  windows->open(ViewerAuxiliaryWindowKind::investigationFilter, *model);
  QPointer<SearchFilterWindow> window = shownSearchWindow();
  ASSERT_TRUE(window);
  // The window stays open without its model. clear() and applyDraft() must return quietly, and the
  // reads fall back to an empty draft and a status naming the evidence that is missing.
  model.reset();
  window->panel().clear();
  window->panel().viewer().applyDraft(InvestigationFilterMode::includeMatches);
  EXPECT_FALSE(window->panel().showsClear());
  EXPECT_TRUE(window->panel().viewer().draft().isEmpty());
  EXPECT_EQ(window->panel().viewer().completenessStatus().summary(),
            "Search & Filter is unavailable because Quorrel does not have paired published evidence for Tree "
            "enumeration, Analysis eligibility.");
}

}  // namespace
}  // namespace quorrel::testing
