/*
 * Checks the preset catalogue from two sides: the stored definitions, and the items those
 * definitions pick out of a small tree. The helpers build filters and sort lists for the expected
 * table, so a changed threshold, label or order shows up as a mismatch. The second test looks a
 * preset up by ID, copies its filter and sort into a query and runs the evaluator against a fixed
 * clock. A deliberate change to a preset needs its row in the first table updated, and its path
 * set in the second if the tree then matches differently.
 */
#include "Quorrel/search/InvestigationQuickFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "tests/Quorrel/search/SearchTestSupport.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using QuickFilter = InvestigationQuickFilter;
using testing::ageFilter;
using testing::extensionFilter;
using testing::kindFilter;
using testing::sizeFilter;
using testing::textFilter;

// Symbolic links are in neither kind, so a filter built on this one drops them whatever their age
// or size.
const InvestigationFilter kFilesAndFolders = kindFilter({NodeKind::file, NodeKind::directory});

InvestigationFilter allOf(std::vector<InvestigationFilter> filters) { return InvestigationFilter::all(std::move(filters)); }
// A recent item has a small age, so the limit is the upper bound: within(7) allows ages up to 7 *
// 86,400 = 604,800 seconds.
InvestigationFilter within(double days) { return ageFilter(std::nullopt, days * 86'400); }
InvestigationFilter olderThan(double days) { return ageFilter(days * 86'400, std::nullopt); }
InvestigationFilter atLeast(std::int64_t bytes) { return sizeFilter(bytes, std::nullopt); }
// The kind condition keeps folders out, so a directory cannot match through its name.
InvestigationFilter filesWithExtension(std::vector<std::string> extensions) {
  return allOf({kindFilter({NodeKind::file}), extensionFilter(std::move(extensions))});
}

// The closing path key gives items with equal size and date a fixed order.
std::vector<InvestigationSortDescriptor> sortList(InvestigationSortField first, InvestigationSortField second) {
  return {{first, InvestigationSortDirection::descending},
          {second, InvestigationSortDirection::descending},
          {InvestigationSortField::path, InvestigationSortDirection::ascending}};
}

TEST(InvestigationQuickFilter, CatalogueHoldsTheFourteenPresetsFieldByField) {
  using ID = QuickFilter::ID;
  using Category = QuickFilter::Category;
  const auto recent = sortList(InvestigationSortField::modifiedAt, InvestigationSortField::sizeBytes);
  const auto largest = sortList(InvestigationSortField::sizeBytes, InvestigationSortField::modifiedAt);
  // Both slashes matter: "/t/Downloads/setup.dmg" contains this text, but the folder's own path
  // "/t/Downloads" does not.
  const InvestigationFilter downloads = textFilter("/Downloads/", InvestigationTextField::path);
  // Rows stand in catalogue order, because the loop below compares by position. The flag before
  // the filter marks a preset as featured.
  const std::vector<QuickFilter> expected{
      {ID::last24Hours, Category::activity, "Last 24 Hours", "Files and folders modified within one day", "clock",
       true, allOf({kFilesAndFolders, within(1)}), recent},
      {ID::last7Days, Category::activity, "Last 7 Days", "Files and folders modified within one week", "calendar",
       true, allOf({kFilesAndFolders, within(7)}), recent},
      {ID::last30Days, Category::activity, "Last 30 Days", "Files and folders modified within 30 days",
       "calendar.badge.clock", true, allOf({kFilesAndFolders, within(30)}), recent},
      {ID::largestFiles, Category::space, "Largest Items", "Files and folders, sorted largest first",
       "square.stack.3d.up.fill", true, kFilesAndFolders, largest},
      {ID::largeFiles, Category::space, "Large Items", "Files or folders using at least 1 GB", "folder.fill.badge.plus",
       false, allOf({kFilesAndFolders, atLeast(1'000'000'000)}), largest},
      {ID::veryLargeFiles, Category::space, "Very Large Items", "Files or folders using at least 10 GB",
       "externaldrive.fill", false, allOf({kFilesAndFolders, atLeast(10'000'000'000)}), largest},
      {ID::recentLargeFiles, Category::space, "Recent Large Items",
       "Files or folders using 500 MB+ and modified within 30 days", "arrow.up.folder.fill", false,
       allOf({kFilesAndFolders, atLeast(500'000'000), within(30)}), largest},
      {ID::oldLargeFiles, Category::cleanup, "Old Large Items", "Files or folders using 1 GB+ and unchanged for 180 days",
       "hourglass", true, allOf({kFilesAndFolders, atLeast(1'000'000'000), olderThan(180)}), largest},
      {ID::oldFiles, Category::cleanup, "Old Items", "Files and folders unchanged for at least two years",
       "calendar.badge.exclamationmark", false, allOf({kFilesAndFolders, ageFilter(63'072'000, std::nullopt)}),
       largest},
      {ID::downloads, Category::cleanup, "Downloads", "Items inside a Downloads folder", "arrow.down.circle", true,
       allOf({downloads, kFilesAndFolders}), largest},
      {ID::largeDownloads, Category::cleanup, "Large Downloads", "Items in Downloads using at least 100 MB",
       "arrow.down.circle.fill", false, allOf({downloads, kFilesAndFolders, atLeast(100'000'000)}), largest},
      {ID::archivesAndDiskImages, Category::types, "Archives & Disk Images", "ZIP, 7z, RAR, tar, DMG, and ISO files",
       "archivebox.fill", false, filesWithExtension({"zip", "7z", "rar", "tar", "gz", "bz2", "xz", "dmg", "iso"}),
       largest},
      {ID::videos, Category::types, "Videos", "Common movie and video formats", "film.fill", false,
       filesWithExtension({"mov", "mp4", "m4v", "mkv", "avi", "webm", "mpg", "mpeg"}), largest},
      {ID::installerPackages, Category::types, "Installer Packages", "PKG, MPKG, and DMG installers",
       "shippingbox.fill", false, filesWithExtension({"pkg", "mpkg", "dmg"}), largest},
  };
  const auto catalog = QuickFilter::catalog();
  // Stops on a size mismatch, since the loop indexes both lists with one counter.
  ASSERT_EQ(catalog.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(catalog[index], expected[index]) << rawValue(expected[index].id);
    EXPECT_EQ(QuickFilter::preset(expected[index].id), expected[index]);
  }
  std::vector<ID> featured;
  for (const QuickFilter& tile : QuickFilter::featured()) {
    featured.push_back(tile.id);
  }
  // These are the six rows flagged true above, in the same relative order.
  EXPECT_EQ(featured, (std::vector<ID>{ID::last24Hours, ID::last7Days, ID::last30Days, ID::largestFiles,
                                       ID::oldLargeFiles, ID::downloads}));
  EXPECT_EQ(title(Category::cleanup), "Cleanup Investigation");
  // Commas and tabs both separate entries, and the blanks at the ends add none.
  EXPECT_EQ(QuickFilter::fileTypeFilter(" .A,b\tc "), filesWithExtension({".A", "b", "c"}));
}

TEST(InvestigationQuickFilter, EveryPresetFindsItsItemsInATinyTree) {
  using testing::directoryNode;
  using testing::indexFileNode;
  // File and folder times are offsets from this value, which is also handed to the evaluator, so
  // the real clock plays no part.
  constexpr std::int64_t now = 1'000'000'000;
  constexpr std::int64_t day = 86'400;
  // Folders count their contents: 150,000,000 + 1 + 600,000,000 + 2,000,000,000 makes
  // 2,750,000,001 bytes for /t, enough for the 1 GB presets but not for the 10 GB one. Ages go by
  // an item's own date, so the 1,000-day-old Downloads folder is not recent although it holds a
  // file one hour old.
  const IndexNode root = directoryNode(
      "/t",
      {directoryNode("Downloads",
                     {indexFileNode("setup.dmg", 150'000'000, now - 3'600),
                      directoryNode("zip", {indexFileNode("notes.txt", 1, now - 400 * day)}, now - 1'000 * day)},
                     now - 1'000 * day),
       testing::symlinkNode("link", 0, now - 3'600), indexFileNode("movie.MOV", 600'000'000, now - 10 * day),
       indexFileNode("old.iso", 2'000'000'000, now - 800 * day)},
      now - 1'000 * day);
  using ID = QuickFilter::ID;
  using Paths = std::set<std::string>;
  const Paths everyFileAndFolder{"/t",           "/t/Downloads", "/t/Downloads/setup.dmg", "/t/Downloads/zip",
                                 "/t/Downloads/zip/notes.txt", "/t/movie.MOV", "/t/old.iso"};
  // Some near misses: notes.txt is 400 days old, short of the 730 days (63,072,000 seconds) of
  // oldFiles; /t is large but too old for recentLargeFiles; the folder named zip is no archive.
  // movie.MOV does match the lower-case mov, so extensions ignore case.
  const std::vector<std::pair<ID, Paths>> expected{
      {ID::last24Hours, {"/t/Downloads/setup.dmg"}},
      {ID::last7Days, {"/t/Downloads/setup.dmg"}},
      {ID::last30Days, {"/t/Downloads/setup.dmg", "/t/movie.MOV"}},
      {ID::largestFiles, everyFileAndFolder},
      {ID::largeFiles, {"/t", "/t/old.iso"}},
      {ID::veryLargeFiles, {}},
      {ID::recentLargeFiles, {"/t/movie.MOV"}},
      {ID::oldLargeFiles, {"/t", "/t/old.iso"}},
      {ID::oldFiles, {"/t", "/t/Downloads", "/t/Downloads/zip", "/t/old.iso"}},
      {ID::downloads, {"/t/Downloads/setup.dmg", "/t/Downloads/zip", "/t/Downloads/zip/notes.txt"}},
      {ID::largeDownloads, {"/t/Downloads/setup.dmg"}},
      {ID::archivesAndDiskImages, {"/t/Downloads/setup.dmg", "/t/old.iso"}},
      {ID::videos, {"/t/movie.MOV"}},
      {ID::installerPackages, {"/t/Downloads/setup.dmg"}},
  };
  for (const auto& [id, paths] : expected) {
    // The dereference relies on each ID having a catalogue entry, which the test above
    // establishes.
    const QuickFilter preset = *QuickFilter::preset(id);
    InvestigationQuery query;
    query.include = preset.filter;
    query.sort = preset.sort;
    const auto result = InvestigationQueryEvaluator::evaluate(query, root, "/t", testing::atSeconds(now), 256,
                                                              [] { return false; });
    ASSERT_TRUE(result) << rawValue(id);
    // A set makes the comparison independent of the order the preset's sort produces.
    Paths found;
    for (const InvestigationMatch& match : result->matches) {
      found.insert(match.path);
    }
    EXPECT_EQ(found, paths) << rawValue(id);
  }
}

}  // namespace
}  // namespace quorrel
