/*
 * Checks the ready-made searches, first as plain functions that turn sizes, days and bins into a
 * filter with a sort order, then as the model applies them. The model refuses bad input, looks up
 * a preset by the search's id and uses the built filter when the lookup finds none. The remaining
 * tests cover saved filters shared by two models over one store, and the titles, raw values and
 * defaults of the list choices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Quorrel/viewer/model/ViewerReadyMadeSearches.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;
using Direction = InvestigationSortDirection;
using Field = InvestigationSortField;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

InvestigationFilter optionsFilesOnly() {
  return InvestigationFilter::matching({InvestigationPredicate::NodeKinds{{NodeKind::file}}});
}
// A missing bound leaves that side open. Both given bounds belong to the range, which is why a
// bin's upper edge has to be lowered before it is used here.
InvestigationFilter optionsSize(std::optional<std::int64_t> low, std::optional<std::int64_t> high) {
  return InvestigationFilter::matching({InvestigationPredicate::Size{low, high}});
}
// Ages are in seconds, so 180 days is 180 × 86,400 = 15,552,000.
InvestigationFilter optionsAge(std::optional<double> low, std::optional<double> high) {
  return InvestigationFilter::matching({InvestigationPredicate::ModifiedAge{low, high}});
}
// The path comes second so that files of equal size have a fixed order.
const std::vector<InvestigationSortDescriptor> largestFirst{{Field::sizeBytes, Direction::descending},
                                                            {Field::path, Direction::ascending}};
const std::vector<InvestigationSortDescriptor> newestFirst{{Field::modifiedAt, Direction::descending},
                                                           {Field::path, Direction::ascending}};

TEST(ViewerReadyMadeSearchesTest, BuildsEachSearchOrRefusesItsInput) {
  struct Case {
    std::string name;
    std::optional<ViewerReadyMadeSearch> search;
    std::optional<ViewerReadyMadeSearch> expected;
  };
  // A bin excludes its upper edge while the filter includes it. 4096 therefore becomes 4095 bytes,
  // and 86400 s becomes the next smaller double, so a file right on the edge is not counted in two
  // neighbouring bins.
  FileSizeBinDefinition sizeBin{"size_1024_4096", 1024, 4096};
  FileAgeBinDefinition dayBin{"age_0_86400", 0, 86400, false};
  // Future dates have no lower edge and carry a flag. The search is refused even beside a valid
  // size bin, rather than quietly falling back to the size alone.
  FileAgeBinDefinition futureBin{"age_future", std::nullopt, 0, true};
  // An id is present just when the input matches a preset exactly: 180 days has one, 181 days
  // (15,638,400 s) does not. Large old files use the age as a lower bound, recent files as an
  // upper one. Negative, NaN and infinite inputs give no search.
  const std::vector<Case> cases = {
      {"1 GB for 180 days: the preset", largeOldFilesSearch(1'000'000'000, 180),
       ViewerReadyMadeSearch{"oldLargeFiles",
                             InvestigationFilter::all({optionsFilesOnly(), optionsSize(1'000'000'000, std::nullopt),
                                                       optionsAge(15'552'000, std::nullopt)}),
                             largestFirst}},
      {"181 days: files only", largeOldFilesSearch(1'000'000'000, 181),
       ViewerReadyMadeSearch{std::nullopt,
                             InvestigationFilter::all({optionsFilesOnly(), optionsSize(1'000'000'000, std::nullopt),
                                                       optionsAge(15'638'400, std::nullopt)}),
                             largestFirst}},
      {"−1 B", largeOldFilesSearch(-1, 180), std::nullopt},
      {"NaN days", largeOldFilesSearch(10, kNaN), std::nullopt},
      {"∞ days", largeOldFilesSearch(10, kInfinity), std::nullopt},
      {"negative days", largeOldFilesSearch(10, -1), std::nullopt},
      {"within 7 days: the preset", recentlyModifiedFilesSearch(7),
       ViewerReadyMadeSearch{"last7Days", InvestigationFilter::all({optionsFilesOnly(), optionsAge(std::nullopt, 604'800)}),
                             newestFirst}},
      {"within 7.5 days", recentlyModifiedFilesSearch(7.5),
       ViewerReadyMadeSearch{std::nullopt,
                             InvestigationFilter::all({optionsFilesOnly(), optionsAge(std::nullopt, 648'000)}),
                             newestFirst}},
      {"within ∞ days", recentlyModifiedFilesSearch(kInfinity), std::nullopt},
      {"within NaN days", recentlyModifiedFilesSearch(kNaN), std::nullopt},
      {"a size and an age bin", ageSizeBinSearch(dayBin, sizeBin),
       ViewerReadyMadeSearch{std::nullopt,
                             InvestigationFilter::all({optionsFilesOnly(), optionsSize(1024, 4095),
                                                       optionsAge(0, std::nextafter(86400.0, 0.0))}),
                             largestFirst}},
      {"no bin", ageSizeBinSearch(std::nullopt, std::nullopt), std::nullopt},
      {"future dates, even with a size", ageSizeBinSearch(futureBin, sizeBin), std::nullopt},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(testCase.search, testCase.expected);
  }
}

TEST(ViewerViewOptionsTest, AppliesAReadyMadeSearchThroughItsPresetWhenThereIsOne) {
  // Deliberately unlike the filter the model would build, which also has file and age conditions,
  // so the checks can tell which of the two was applied.
  const InvestigationFilter preset = InvestigationFilter::all({optionsSize(1'000'000'000, std::nullopt)});
  std::vector<std::string> asked;
  ViewerModelHarness harness;
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = std::string(ViewerModelHarness::root);
  // Records every id asked for and knows just one of them, so one lookup hits and the other
  // misses. It captures locals by reference, which are declared before the model and so outlive
  // it.
  arguments.quickFilter = [&](std::string_view id) -> std::optional<ViewerReadyMadeSearch> {
    asked.emplace_back(id);
    if (id != "oldLargeFiles") {
      return std::nullopt;
    }
    return ViewerReadyMadeSearch{id, preset, largestFirst};
  };
  auto model = ViewerViewModel::make(harness.services(), std::move(arguments));

  EXPECT_FALSE(model->investigation().showLargeOldFiles(-1, 180));
  EXPECT_FALSE(model->investigation().showLargeOldFiles(10, kInfinity));
  EXPECT_FALSE(model->investigation().isInvestigationQueryActive()) << "refused: nothing changed";

  EXPECT_TRUE(model->investigation().showLargeOldFiles(1'000'000'000, 180));
  EXPECT_EQ(*model->fileKinds().currentInvestigationFilter, preset);
  EXPECT_EQ(*model->investigation().investigationMode, InvestigationFilterMode::includeMatches);
  ASSERT_TRUE(model->investigation().isInvestigationQueryActive());
  EXPECT_EQ((*model->investigation().investigationQuery)->include, preset);

  EXPECT_TRUE(model->investigation().showRecentlyModifiedFiles(7));
  EXPECT_EQ(*model->fileKinds().currentInvestigationFilter, recentlyModifiedFilesSearch(7)->filter) << "no such preset";
  // A refusal must leave the previous search in force, not clear it.
  EXPECT_FALSE(model->investigation().showRecentlyModifiedFiles(kNaN));
  EXPECT_EQ(*model->fileKinds().currentInvestigationFilter, recentlyModifiedFilesSearch(7)->filter);
  // Two lookups for five calls: the three refused inputs were turned away before any preset was
  // asked for.
  EXPECT_EQ(asked, (std::vector<std::string>{"oldLargeFiles", "last7Days"}));
}

TEST(ViewerViewOptionsTest, AWindowsReadyMadeSearchesUseTheCataloguesPresets) {
  ViewerModelHarness harness;
  auto model = harness.make(false);
  ASSERT_TRUE(model->investigation().showLargeOldFiles(1'000'000'000, 180));
  // The expected value is the catalogue's filter and not the one largeOldFilesSearch() builds,
  // which is limited to files. The size and days passed here serve to select the preset.
  EXPECT_EQ(*model->fileKinds().currentInvestigationFilter,
            InvestigationQuickFilter::preset(InvestigationQuickFilter::ID::oldLargeFiles)->filter)
      << "files and folders, as the Old Large Items tile";
  ASSERT_TRUE(model->investigation().showRecentlyModifiedFiles(7));
  EXPECT_EQ(*model->fileKinds().currentInvestigationFilter,
            InvestigationQuickFilter::preset(InvestigationQuickFilter::ID::last7Days)->filter);
}

TEST(ViewerViewOptionsTest, TwoModelsOverOneStoreSeeOneSaveAndNoRepeat) {
  ViewerModelHarness harness;
  auto first = harness.make(false);
  auto second = harness.make(false);
  int secondDeliveries = 0;
  // The count of 1 below also relies on subscribing not delivering the current value; otherwise
  // the single save would already make it 2.
  const ObservationToken token =
      second->investigation().savedInvestigationFilters.subscribe([&](const auto&) { ++secondDeliveries; });

  SavedInvestigationFilter saved{Uuid::random(), "Big", optionsFilesOnly(), InvestigationFilterMode::includeMatches,
                                 Timestamp{}, Timestamp{}};
  harness.filterStore->savedFilters = std::vector{saved};
  EXPECT_EQ(*first->investigation().savedInvestigationFilters, std::vector{saved});
  EXPECT_EQ(*second->investigation().savedInvestigationFilters, std::vector{saved});
  // Uses the same object, and so the same random id. A newly made filter would differ in its id
  // and count as a real change.
  harness.filterStore->savedFilters = std::vector{saved};
  EXPECT_EQ(secondDeliveries, 1) << "an equal list is not assigned again";
}

TEST(ViewerViewOptionsTest, ListChoicesHaveTitlesAndNoChoiceForAnUnknownRawValue) {
  EXPECT_EQ(title(FileKindConstituentScopeChoice::currentZoom), "Current folder");
  EXPECT_EQ(title(FileKindConstituentScopeChoice::wholeScan), "Whole scan");
  std::vector<std::string_view> sortTitles;
  // Joins the titles in the order allCases() yields, so reordering the choices fails here as well
  // as renaming one.
  for (const FileKindConstituentSortChoice choice : allCases<FileKindConstituentSortChoice>()) {
    sortTitles.push_back(title(choice));
  }
  EXPECT_EQ(sortTitles, (std::vector<std::string_view>{"Name", "Path", "Size", "Modified"}));
  EXPECT_EQ(fromRawValue<FileKindConstituentSortChoice>("sizeBytes"), FileKindConstituentSortChoice::sizeBytes);
  // Raw values must match exactly. "size" is close to the title "Size" but is not the raw value
  // "sizeBytes", and "CurrentZoom" differs from a scope name just in its first letter.
  EXPECT_EQ(fromRawValue<FileKindConstituentSortChoice>("size"), std::nullopt);
  EXPECT_EQ(fromRawValue<FileKindConstituentScopeChoice>("CurrentZoom"), std::nullopt);

  // A new model has to start with these choices before anyone picks one. The highlight mode
  // matters to the searches above, as applying one switches it to includeMatches.
  ViewerModelHarness harness;
  auto model = harness.make(false);
  EXPECT_EQ(*model->fileKinds().fileKindConstituentScope, FileKindConstituentScopeChoice::currentZoom);
  EXPECT_EQ(*model->fileKinds().fileKindConstituentSort, FileKindConstituentSortChoice::sizeBytes);
  EXPECT_EQ(*model->fileKinds().fileKindConstituentSortDirection, InvestigationSortDirection::descending);
  EXPECT_EQ(*model->investigation().investigationMode, InvestigationFilterMode::highlightOnly);
}

}  // namespace
}  // namespace quorrel
