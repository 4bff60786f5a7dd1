/*
 * Drives the search window and its child views on an offscreen application, with a fake viewer
 * behind them. Input goes in as clicks, key events and emitted signals; the window passes it to
 * the viewer, and changes in the viewer come back into the widgets. The tests call settle() after
 * most actions, so that pending events are handled before the checks. Some changes are made on the
 * viewer or the panel directly, to see the widgets follow state they did not cause.
 */
#include "Quorrel/search/ui/SearchFilterWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "Quorrel/search/ui/ConditionEditorView.h"
#include "Quorrel/search/ui/QuickFilterSectionView.h"
#include "Quorrel/search/ui/QuickFilterTile.h"
#include "Quorrel/search/ui/SavedFilterSectionsView.h"
#include "Quorrel/search/ui/SearchResultsView.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/preferences/SettingsTestSupport.h"
#include "tests/Quorrel/search/FakeSearchFilterViewer.h"

namespace quorrel::testing {
namespace {

// A key pressed and released on `target`, typed when it is a character.
void pressSearchKey(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  // sendEvent delivers at once, so the press has been handled when the call returns; work it puts
  // off still needs settle().
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// Searches by role, since a button with its own text may have no standard ID to ask for. Gives
// null when the box has no destructive button.
QAbstractButton* destructiveButton(const QMessageBox& box) {
  for (QAbstractButton* button : box.buttons()) {
    if (box.buttonRole(button) == QMessageBox::DestructiveRole) {
      return button;
    }
  }
  return nullptr;
}

class SearchFilterWindowTest : public ::testing::Test {
 protected:
  // Qt needs an application object before the first widget, so the window is made here and not in
  // a member initialiser.
  void SetUp() override {
    ensureOffscreenApplication();
    window = std::make_unique<SearchFilterWindow>(viewer, nullptr);
    window->present(false);
    settle();
  }

  static void settle() { QCoreApplication::processEvents(); }

  ConditionEditorView& editor() { return *window->editor(); }

  // The window is declared last and so destroyed first, while the viewer and its settings folder
  // still exist.
  SettingsFolder folder;
  std::shared_ptr<FakeSearchFilterViewer> viewer = std::make_shared<FakeSearchFilterViewer>(folder.open());
  std::unique_ptr<SearchFilterWindow> window;
};

TEST_F(SearchFilterWindowTest, ClearIsThereOnlyWithASearchAndEscapeCloses) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Search & Filter \u2014 /volume/root"));
  EXPECT_TRUE(window->clearButton()->isHidden());
  EXPECT_FALSE(editor().applyButton()->isEnabled());
  EXPECT_TRUE(editor().applyHint()->isVisibleTo(window.get()));
  // Return presses Apply only while it is enabled.
  viewer->calls.clear();
  pressSearchKey(editor().textField(), Qt::Key_Return);
  EXPECT_TRUE(viewer->calls.empty());
  pressSearchKey(editor().textField(), Qt::Key_L, QStringLiteral("l"));
  settle();
  pressSearchKey(editor().textField(), Qt::Key_Return);
  // Looks at the last call alone, since typing may record calls of its own.
  EXPECT_EQ(viewer->calls.back(), "applyDraft");
  window->clearButton()->click();
  settle();

  window->quickFilters()->tiles().front()->click();
  settle();
  EXPECT_FALSE(window->clearButton()->isHidden());
  EXPECT_EQ(editor().kindPicker()->currentText(), QStringLiteral("Files and folders"));
  window->clearButton()->click();
  settle();
  EXPECT_TRUE(window->clearButton()->isHidden());
  EXPECT_TRUE(viewer->draftValue.isEmpty());
  EXPECT_EQ(editor().kindPicker()->currentText(), QStringLiteral("Any item"));

  pressSearchKey(editor().textField(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(SearchFilterWindowTest, AnEmptyAgeRangeAppliesIntoTheErrorRowAndChangesNothingElse) {
  // Emits the signal a user's choice would send, which setCurrentIndex does not. Entry 1 is the
  // age range, entry 2 shows the date fields and entry 0 shows neither.
  editor().modifiedPicker()->activated(1);
  settle();
  EXPECT_TRUE(editor().ageRow()->isVisibleTo(window.get()));
  ASSERT_TRUE(editor().applyButton()->isEnabled());
  // Choosing the age range is enough to enable Apply, so the missing bounds come to light here.
  // The failed attempt sets no query and keeps the draft for correction.
  editor().applyButton()->click();
  settle();
  EXPECT_EQ(editor().errorRow()->text(), QStringLiteral("Enter at least one modified-age bound."));
  EXPECT_TRUE(editor().errorRow()->isVisibleTo(window.get()));
  EXPECT_FALSE(viewer->queryValue);
  EXPECT_EQ(viewer->draftValue.modifiedChoice, InvestigationFilterDraft::ModifiedChoice::age);

  // Both error rows at once, each in its place.
  viewer->change([&] { viewer->libraryErrorValue = "The saved filter no longer exists."; });
  settle();
  EXPECT_TRUE(window->savedFilters()->errorBanner()->isVisibleTo(window.get()));
  EXPECT_TRUE(editor().errorRow()->isVisibleTo(window.get()));

  // Typing keeps the error until the next Apply.
  for (const char letter : {'l', 'o', 'g'}) {
    // Qt's letter keys are consecutive: 'l' comes 11 after 'a', and Key_A + 11 is Key_L.
    pressSearchKey(editor().textField(), Qt::Key_A + (letter - 'a'), QString(QLatin1Char(letter)));
  }
  settle();
  EXPECT_EQ(viewer->draftValue.text, "log");
  EXPECT_TRUE(editor().errorRow()->isVisibleTo(window.get()));
}

TEST_F(SearchFilterWindowTest, AModeChangeOnlySetsTheModeAndHiddenDateFieldsKeepTheirValues) {
  viewer->calls.clear();
  // The buttons carry the enum values as their IDs. The exact call list shows that a mode change
  // does not apply the draft as well.
  editor().modePicker()->button(static_cast<int>(InvestigationFilterMode::excludeMatches))->click();
  settle();
  EXPECT_EQ(viewer->calls, std::vector<std::string>{"setMode"});
  EXPECT_EQ(viewer->modeValue, InvestigationFilterMode::excludeMatches);

  editor().modifiedPicker()->activated(2);
  settle();
  editor().earliestToggle()->click();
  settle();
  ASSERT_TRUE(editor().earliestPicker()->isVisibleTo(window.get()));
  editor().earliestPicker()->setDate(QDate(2024, 3, 9));
  // Switching away hides the date fields without resetting them; the tick and the picked date must
  // be there again on return.
  editor().modifiedPicker()->activated(0);
  settle();
  EXPECT_FALSE(editor().earliestToggle()->isVisibleTo(window.get()));
  editor().modifiedPicker()->activated(2);
  settle();
  EXPECT_TRUE(editor().earliestToggle()->isChecked());
  EXPECT_EQ(editor().earliestPicker()->date(), QDate(2024, 3, 9));
}

TEST_F(SearchFilterWindowTest, ATileIsMarkedWhileItsFilterIsActiveInIncludeMode) {
  // The pointer is used again after refreshes, so the section has to update its tiles in place and
  // not rebuild them.
  QuickFilterTile* first = window->quickFilters()->tiles().front();
  first->click();
  settle();
  EXPECT_TRUE(first->isActive());
  EXPECT_FALSE(window->quickFilters()->tiles()[1]->isActive());
  EXPECT_EQ(viewer->store->recentSearches->size(), 1u);
  ASSERT_EQ(window->savedFilters()->recentRows().size(), 1u);

  // The filter stays as it was; leaving include mode is what takes the mark off.
  editor().modePicker()->button(static_cast<int>(InvestigationFilterMode::highlightOnly))->click();
  settle();
  EXPECT_FALSE(first->isActive());
}

TEST_F(SearchFilterWindowTest, TheSheetCapsPastedTextCommitsTrimmedAndEscapeNeverCommits) {
  window->quickFilters()->tiles().front()->click();
  settle();
  window->savedFilters()->saveCurrentButton()->click();
  // The sheet must exist as soon as the click returns. Opening it in a nested event loop would
  // hold the test at the click.
  SavedFilterNamingDialog* sheet = window->namingSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_FALSE(sheet->commitButton()->isEnabled());
  // insert acts like pasting, and the 80 characters that remain are a valid name, so Escape below
  // has something it must not commit.
  sheet->nameField()->insert(QString(100, QLatin1Char('x')));
  EXPECT_EQ(sheet->nameField()->text().size(), 80);
  EXPECT_EQ(sheet->counter()->text(), QStringLiteral("80 of 80 characters"));
  pressSearchKey(sheet->nameField(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(viewer->store->savedFilters->empty());
  EXPECT_FALSE(window->panel().namingAction());

  window->savedFilters()->saveCurrentButton()->click();
  // Fetched again, because the first sheet was dismissed and its pointer may no longer be valid.
  sheet = window->namingSheet();
  ASSERT_NE(sheet, nullptr);
  sheet->nameField()->setText(QStringLiteral("  Photos  "));
  pressSearchKey(sheet->nameField(), Qt::Key_Return);
  settle();
  ASSERT_EQ(viewer->store->savedFilters->size(), 1u);
  EXPECT_EQ(viewer->store->savedFilters->front().name, "Photos");
  ASSERT_EQ(window->savedFilters()->savedRows().size(), 1u);
  EXPECT_TRUE(window->savedFilters()->noSavedFilters()->isHidden());
}

TEST_F(SearchFilterWindowTest, CancellingTheDeleteConfirmationDeletesNothing) {
  window->quickFilters()->tiles().front()->click();
  viewer->saveFilter("Today");
  settle();
  // Goes straight to the panel; the window has to answer by opening its confirmation before the
  // call returns.
  window->panel().requestDeletion(viewer->store->savedFilters->front());
  QMessageBox* confirmation = window->deleteConfirmation();
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(confirmation->buttons().size(), 2);
  ASSERT_NE(destructiveButton(*confirmation), nullptr);
  EXPECT_EQ(destructiveButton(*confirmation)->text(), QStringLiteral("Delete Today"));
  confirmation->button(QMessageBox::Cancel)->click();
  settle();
  EXPECT_EQ(viewer->store->savedFilters->size(), 1u);
  EXPECT_FALSE(window->panel().pendingDeletion());

  // Cancelling ended the earlier request, so a new one is made and the box is looked up again.
  window->panel().requestDeletion(viewer->store->savedFilters->front());
  destructiveButton(*window->deleteConfirmation())->click();
  settle();
  EXPECT_TRUE(viewer->store->savedFilters->empty());
}

TEST_F(SearchFilterWindowTest, ResultRowsRevealOnClickAndCommitOnReturn) {
  SearchResultsView& results = *window->results();
  EXPECT_EQ(results.body(), SearchResultsPane::Body::buildFilter);
  std::vector<std::string> paths;
  // The list gets 100,000 rows while the total is 250,000, so the row count and the title must
  // come from different numbers.
  for (int index = 0; index < 100'000; ++index) {
    paths.push_back("/volume/root/f" + std::to_string(index));
  }
  viewer->publish(paths, 250'000);
  settle();
  EXPECT_EQ(results.body(), SearchResultsPane::Body::list);
  EXPECT_EQ(results.title()->text(), QStringLiteral("250,000 matches"));
  EXPECT_EQ(results.list()->model()->rowCount(), 100'000);

  // Rows start at 0, so row 1 is f1. Making it current reveals it with the flag true, and Return
  // adds the commit with false.
  results.list()->setCurrentIndex(results.list()->model()->index(1, 0));
  settle();
  pressSearchKey(results.list(), Qt::Key_Return);
  const std::vector<std::pair<std::string, bool>> reveals{{"/volume/root/f1", true}, {"/volume/root/f1", false}};
  EXPECT_EQ(viewer->reveals, reveals);

  viewer->change([&] { viewer->selected = "/elsewhere"; });
  settle();
  EXPECT_FALSE(results.note()->isHidden());
  // The list has no row for this path and drops its highlight. That deselection must not travel
  // back and clear the viewer's selection, which the last check covers.
  EXPECT_FALSE(results.list()->selectionModel()->hasSelection());
  EXPECT_EQ(viewer->selected, "/elsewhere");
}

}  // namespace
}  // namespace quorrel::testing
