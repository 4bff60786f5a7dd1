/*
 * Exercises the search panel's logic without widgets, from summary texts and preset marking to
 * saving, deleting and the results pane. The plain tests call the helper classes directly, while
 * the fixture's tests drive a panel or a results pane over a fake viewer. Control runs from the
 * panel into the viewer, which records applied filters and reveals and holds the error texts, and
 * the tests read those back. Saving, renaming and deleting take two steps: a request leaves a
 * pending state, and a commit, confirmation or dismissal ends it.
 */
#include "Quorrel/search/SearchFilterPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/search/ConditionEditor.h"
#include "Quorrel/search/QuickFilterSection.h"
#include "Quorrel/search/SavedFilterSummary.h"
#include "Quorrel/search/SearchResultsPane.h"
#include "tests/Quorrel/preferences/SettingsTestSupport.h"
#include "tests/Quorrel/search/FakeSearchFilterViewer.h"
#include "tests/Quorrel/search/SearchTestSupport.h"

namespace quorrel::testing {
namespace {

using Mode = InvestigationFilterMode;
using QuickID = InvestigationQuickFilter::ID;

// Uses the enum value as a position, so the catalogue has to list its presets in the order of the
// IDs, from zero and without gaps. The returned reference also needs catalog() to hand out storage
// that outlives the call.
const InvestigationQuickFilter& quick(QuickID id) {
  return InvestigationQuickFilter::catalog()[static_cast<std::size_t>(id)];
}

class SearchFilterPanelTest : public ::testing::Test {
 protected:
  // Declaration order matters: the viewer is opened from the folder, and the panel takes the
  // viewer and a callback that counts in closes. Destruction runs the other way, so the folder
  // outlasts them.
  SettingsFolder folder;
  std::shared_ptr<FakeSearchFilterViewer> viewer = std::make_shared<FakeSearchFilterViewer>(folder.open());
  int closes = 0;
  SearchFilterPanel panel{viewer, [this] { ++closes; }};
};

TEST(SavedFilterSummaryTest, SummarisesTheFirstThreeConditions) {
  // These lengths sit on either side of the limit: 48 characters are shown whole, while 49 become
  // 47 plus an ellipsis, again 48 in all.
  const std::string fortyEight(48, 'n');
  const std::string fortyNine(49, 'n');
  // Up to three conditions are named, and a longer list ends in "+ more". In the accented case a
  // combining mark follows the last of 49 letters, which makes 50 code points but still 49
  // characters.
  const struct {
    const char* name;
    InvestigationFilter filter;
    std::string summary;
  } cases[] = {
      {"Last 24 Hours", quick(QuickID::last24Hours).filter, "Item kind, Modified age"},
      {"Recent Large Items", quick(QuickID::recentLargeFiles).filter, "Item kind, Allocated size, Modified age"},
      {"Large Downloads", quick(QuickID::largeDownloads).filter, "Path: /Downloads/, Item kind, Allocated size"},
      {"Videos", quick(QuickID::videos).filter, "Item kind, File extension"},
      {"five conditions",
       InvestigationFilter::all({textFilter("a"), kindFilter({NodeKind::file}), extensionFilter({"x"}),
                                 sizeFilter(1, std::nullopt), ageFilter(1, std::nullopt)}),
       "Name: a, Item kind, File extension + more"},
      {"not", InvestigationFilter::negating(kindFilter({NodeKind::file})), "Not Item kind"},
      {"empty group", InvestigationFilter::all({}), "Saved search"},
      {"48 characters", textFilter(fortyEight), "Name: " + fortyEight},
      {"49 characters", textFilter(fortyNine), "Name: " + std::string(47, 'n') + "\u2026"},
      {"49 accented characters counted as characters", textFilter(std::string(49, 'e') + "\u0301", InvestigationTextField::path),
       "Path: " + std::string(47, 'e') + "\u2026"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(SavedFilterSummary::of(test.filter), test.summary) << test.name;
  }
}

TEST(QuickFilterSectionTest, MarksThePresetOnlyInIncludeModeWithAnEqualFilter) {
  const InvestigationQuickFilter& preset = quick(QuickID::last24Hours);
  InvestigationQuery same;
  same.include = preset.filter;
  same.sort = {};  // the sort does not count
  InvestigationQuery other;
  other.include = quick(QuickID::last7Days).filter;
  // A mark needs include mode, a query with an include filter, and equality between that filter
  // and the preset's. An empty optional at either level means no mark.
  const struct {
    const char* name;
    Mode mode;
    std::optional<InvestigationQuery> query;
    bool active;
  } cases[] = {
      {"include, equal", Mode::includeMatches, same, true},
      {"exclude, equal", Mode::excludeMatches, same, false},
      {"highlight, equal", Mode::highlightOnly, same, false},
      {"include, another filter", Mode::includeMatches, other, false},
      {"include, no query", Mode::includeMatches, std::nullopt, false},
      {"include, no include filter", Mode::includeMatches, InvestigationQuery{}, false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(QuickFilterSection::isActive(preset, test.mode, test.query), test.active) << test.name;
  }
}

TEST(QuickFilterSectionTest, MenuListsThePresetsThatAreNotTilesByCategory) {
  const auto sections = QuickFilterSection::menuSections();
  // Six of the fourteen presets are tiles, which leaves 3 + 2 + 3 = 8 for the menu. The three
  // activity presets are all tiles, so that category yields no section instead of an empty one.
  ASSERT_EQ(sections.size(), 3u);
  const std::vector<std::pair<InvestigationQuickFilter::Category, std::size_t>> expected{
      {InvestigationQuickFilter::Category::space, 3},
      {InvestigationQuickFilter::Category::cleanup, 2},
      {InvestigationQuickFilter::Category::types, 3}};
  for (std::size_t index = 0; index < sections.size(); ++index) {
    EXPECT_EQ(sections[index].category, expected[index].first);
    EXPECT_EQ(sections[index].presets.size(), expected[index].second);
  }
  EXPECT_EQ(QuickFilterSection::help(quick(QuickID::videos)),
            "Videos \u2014 Common movie and video formats. Applies immediately in Include mode and remains editable.");
}

TEST(ConditionEditorTest, ApplyNeedsAConditionThatCounts) {
  const auto draftWith = [](auto change) {
    InvestigationFilterDraft draft;
    change(draft);
    return draft;
  };
  using Draft = InvestigationFilterDraft;
  // Blanks, line breaks and bare separators hold no usable content, and case sensitivity or the
  // text field merely qualify a text that is absent. Choosing the age range counts even with both
  // bounds empty; the missing bounds are reported when the draft is applied.
  const struct {
    const char* name;
    Draft draft;
    bool enabled;
  } cases[] = {
      {"fresh", Draft{}, false},
      {"spaces and newlines only", draftWith([](Draft& d) { d.text = "  \n\t "; }), false},
      {"commas only", draftWith([](Draft& d) { d.extensions = ", ,;"; }), false},
      {"case-sensitive alone", draftWith([](Draft& d) { d.caseSensitive = true; d.textField = InvestigationTextField::path; }),
       false},
      {"an empty age range", draftWith([](Draft& d) { d.modifiedChoice = Draft::ModifiedChoice::age; }), true},
      {"text", draftWith([](Draft& d) { d.text = "a"; }), true},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ConditionEditor::canApply(test.draft), test.enabled) << test.name;
    // The hint and the button are opposites, so a disabled Apply comes with its explanation.
    EXPECT_EQ(ConditionEditor::showsApplyHint(test.draft), !test.enabled) << test.name;
  }
  EXPECT_EQ(ConditionEditor::applyHelp(Draft{}), "Apply to Viewer \u2014 add at least one filter condition first");
}

TEST(SavedFilterNamingSheetTest, CapsAtEightyCharactersAndCommitsTheTrimmedName) {
  SavedFilterNamingSheet sheet(SavedFilterNamingAction::save());
  EXPECT_EQ(sheet.counterText(), "0 of 80 characters");
  EXPECT_FALSE(sheet.canCommit());
  EXPECT_EQ(sheet.commitHelp(), "Save \u2014 enter a filter name first");

  // The result tells whether the text was cut: 100 characters become 80 and give true, while the
  // two edits below fit and give false.
  EXPECT_TRUE(sheet.edit(std::string(100, 'x')));
  EXPECT_EQ(sheet.name(), std::string(80, 'x'));
  EXPECT_EQ(sheet.counterText(), "80 of 80 characters");

  // A letter with its combining accent counts as one character: 79 + 1 = 80 fits, although that is
  // 81 code points.
  EXPECT_FALSE(sheet.edit(std::string(79, 'x') + "e\u0301"));
  EXPECT_EQ(sheet.counterText(), "80 of 80 characters");
  EXPECT_FALSE(sheet.edit(std::string(78, 'x') + "e\u0301"));
  EXPECT_EQ(sheet.counterText(), "79 of 80 characters");

  // Blanks alone do not make a name, because the check goes by the trimmed text.
  sheet.edit("    ");
  EXPECT_FALSE(sheet.canCommit());
  sheet.edit("  Photos  ");
  EXPECT_EQ(sheet.tidiedName(), "Photos");
  EXPECT_EQ(sheet.commitHelp(), "Save \u2014 save this filter name");
}

TEST_F(SearchFilterPanelTest, SavesAndRenamesThroughTheSheetAndReportsRefusalsInTheBanner) {
  panel.applyQuickFilter(quick(QuickID::videos));
  panel.requestSave();
  ASSERT_TRUE(panel.namingAction());
  EXPECT_EQ(panel.namingAction()->identity(), "save");
  // The sheet holds the text and the panel does the saving, once commitName receives the tidied
  // name. The commit also ends the naming action.
  SavedFilterNamingSheet sheet(*panel.namingAction());
  sheet.edit("  Photos  ");
  panel.commitName(sheet.tidiedName());
  EXPECT_FALSE(panel.namingAction());
  ASSERT_EQ(viewer->store->savedFilters->size(), 1u);
  // A copy, so it stays usable for the rename below even after the filter is deleted from the
  // store.
  const SavedInvestigationFilter photos = viewer->store->savedFilters->front();
  EXPECT_EQ(photos.name, "Photos");

  // A clashing name: the store's message, the lists as they were.
  panel.applyQuickFilter(quick(QuickID::downloads));
  panel.requestSave();
  // Differs from the stored "Photos" in case alone and still clashes, so names are compared
  // without regard to case.
  panel.commitName("photos");
  EXPECT_EQ(viewer->store->savedFilters->size(), 1u);
  ASSERT_TRUE(viewer->libraryErrorValue);
  EXPECT_NE(viewer->libraryErrorValue->find("already"), std::string::npos) << *viewer->libraryErrorValue;

  panel.requestRename(photos);
  EXPECT_EQ(panel.namingAction()->identity(), "rename-" + photos.id.text());
  EXPECT_EQ(SavedFilterNamingSheet(*panel.namingAction()).name(), "Photos");
  // The target disappears between request and commit. The commit then reports the loss in the
  // viewer, and the naming action ends all the same.
  viewer->store->deleteFilter(photos.id);  // removed meanwhile
  panel.commitName("Clips");
  EXPECT_EQ(viewer->libraryErrorValue, "The saved filter no longer exists.");
  EXPECT_FALSE(panel.namingAction());
}

TEST_F(SearchFilterPanelTest, DeletesOnlyWhenConfirmed) {
  panel.applyQuickFilter(quick(QuickID::videos));
  panel.commitName("unused");  // no sheet asked: nothing
  ASSERT_TRUE(viewer->store->savedFilters->empty());
  panel.requestSave();
  panel.commitName("Clips");
  const SavedInvestigationFilter clips = viewer->store->savedFilters->front();
  EXPECT_EQ(SearchFilterPanel::deleteButtonTitle(clips), "Delete Clips");
  EXPECT_EQ(SearchFilterPanel::deleteMessage(clips),
            "This removes \u201cClips\u201d from Saved Filters. It does not change files or the active filter.");

  // Dismissing drops the pending request and leaves the list alone; the second round shows that
  // confirming does the deleting.
  panel.requestDeletion(clips);
  panel.dismissDeletion();
  EXPECT_FALSE(panel.pendingDeletion());
  EXPECT_EQ(viewer->store->savedFilters->size(), 1u);

  panel.requestDeletion(clips);
  panel.confirmDeletion();
  EXPECT_FALSE(panel.pendingDeletion());
  EXPECT_TRUE(viewer->store->savedFilters->empty());
}

TEST_F(SearchFilterPanelTest, SavedFiltersApplyTheirModeLargestFirst) {
  // This record is never put in the store, so applying works from the value passed in. Its
  // highlight mode differs from the include mode presets apply with, so a mode that was ignored
  // would show.
  const SavedInvestigationFilter saved{.id = Uuid::random(),
                                       .name = "Today",
                                       .filter = quick(QuickID::last24Hours).filter,
                                       .mode = Mode::highlightOnly,
                                       .createdAt = {},
                                       .updatedAt = {}};
  panel.applySavedFilter(saved);
  ASSERT_EQ(viewer->applied.size(), 1u);
  // The bindings refer to the recorded call, so they are read before the next apply below adds
  // another.
  const auto& [filter, mode, sort] = viewer->applied.front();
  EXPECT_EQ(filter, saved.filter);
  EXPECT_EQ(mode, Mode::highlightOnly);
  // The record sets no sort, so the panel supplies size first and path for ties, although the
  // preset with the same filter sorts by date first.
  const std::vector<InvestigationSortDescriptor> bySizeThenPath{
      {InvestigationSortField::sizeBytes, InvestigationSortDirection::descending},
      {InvestigationSortField::path, InvestigationSortDirection::ascending}};
  EXPECT_EQ(sort, bySizeThenPath);

  panel.applyQuickFilter(quick(QuickID::last24Hours));
  EXPECT_EQ(std::get<1>(viewer->applied.back()), Mode::includeMatches);
  EXPECT_EQ(std::get<2>(viewer->applied.back()), quick(QuickID::last24Hours).sort);
}

TEST_F(SearchFilterPanelTest, ClearIsOfferedOnlyWhileASearchIsActiveAndDoneClosesThroughOnClose) {
  EXPECT_FALSE(panel.showsClear());
  EXPECT_FALSE(panel.canSaveCurrent());
  EXPECT_EQ(panel.saveCurrentHelp(), "Save Current \u2014 apply a filter before saving it");
  panel.applyQuickFilter(quick(QuickID::downloads));
  EXPECT_TRUE(panel.showsClear());
  EXPECT_TRUE(panel.canSaveCurrent());
  // Applying a preset also fills the draft, so clearing has to empty the draft along with the
  // search.
  EXPECT_FALSE(viewer->draftValue.isEmpty());
  panel.clear();
  EXPECT_FALSE(panel.showsClear());
  EXPECT_TRUE(viewer->draftValue.isEmpty());

  panel.close();
  EXPECT_EQ(closes, 1);
  SearchFilterPanel orphan(viewer, nullptr);
  orphan.close();  // its window already gone: nothing
  EXPECT_EQ(SearchFilterPanel::windowTitle("/Volumes/Scan"), "Search & Filter \u2014 /Volumes/Scan");
}

TEST_F(SearchFilterPanelTest, ResultsBodyFollowsLoadingErrorsAndResults) {
  using Body = SearchResultsPane::Body;
  // The pane works out its answers from the viewer at each call, so the test changes the viewer's
  // fields and simply asks again.
  SearchResultsPane pane(*viewer);
  EXPECT_EQ(pane.body(), Body::buildFilter);
  EXPECT_EQ(pane.title(), "Matches");
  EXPECT_EQ(pane.subtitle(), SearchResultsPane::Subtitle::none);

  viewer->loading = true;
  EXPECT_EQ(pane.body(), Body::searching);
  viewer->loading = false;
  viewer->filterErrorValue = "The search couldn’t be completed.";
  EXPECT_EQ(pane.body(), Body::unavailable);

  // An empty result is still a result: it gives noMatches, not the starting buildFilter body, and
  // takes the place of the error set above.
  viewer->publish({}, 0);
  EXPECT_EQ(pane.body(), Body::noMatches);
  EXPECT_EQ(pane.title(), "0 matches");

  viewer->publish({"/volume/root/a"}, 1);
  viewer->loading = true;
  EXPECT_EQ(pane.body(), Body::list) << "an older result stays while a newer one is made";
  EXPECT_TRUE(pane.showsRefreshing());
  EXPECT_EQ(pane.title(), "1 match");

  // The title uses the total, not the length of the list: 2 rows out of 250,000 also bring up the
  // truncated subtitle.
  viewer->publish({"/volume/root/a", "/volume/root/b"}, 250'000);
  EXPECT_EQ(pane.title(), "250,000 matches");
  EXPECT_EQ(pane.subtitle(), SearchResultsPane::Subtitle::truncated);
}

TEST_F(SearchFilterPanelTest, ListSelectionRevealsWithoutHistoryAndReturnCommitsWithIt) {
  SearchResultsPane pane(*viewer);
  viewer->publish({"/volume/root/a", "/volume/root/b"}, 2);
  const auto matches = viewer->resultValue->matches;

  EXPECT_FALSE(pane.handleReturnKey(matches)) << "no selection: left to others";
  pane.setSelection("/volume/root/b");
  pane.setSelection("/volume/root/b");  // the same path again: nothing
  EXPECT_TRUE(pane.handleReturnKey(matches));
  pane.commitSelection({"/volume/root/a"}, matches);
  pane.commitSelection({}, matches);
  // The flag is true for a selection and false for a commit, as from Return. The early Return, the
  // repeated path and the empty commit leave no entry.
  const std::vector<std::pair<std::string, bool>> reveals{
      {"/volume/root/b", true}, {"/volume/root/b", false}, {"/volume/root/a", false}};
  EXPECT_EQ(viewer->reveals, reveals);

  // A selection made elsewhere, outside the matches: the note, and deselecting keeps it.
  viewer->selected = "/volume/root/c";
  EXPECT_EQ(pane.selectionOutsideResultsMessage(), std::string(SearchResultsPane::outsideResultsText));
  EXPECT_FALSE(pane.handleReturnKey(matches));
  // Deselecting clears the viewer's selection when that is one of the matches. Without this
  // condition, a list that has no row for /volume/root/c would wipe the selection just by showing
  // nothing selected.
  pane.setSelection(std::nullopt);
  EXPECT_EQ(viewer->selected, "/volume/root/c");

  // Now the selection is a listed match, so the note goes away and deselecting takes effect.
  viewer->selected = "/volume/root/a";
  EXPECT_FALSE(pane.selectionOutsideResultsMessage());
  pane.setSelection(std::nullopt);
  EXPECT_FALSE(viewer->selected);
}

}  // namespace
}  // namespace quorrel::testing
