/*
 * Runs the age and size analysis over small trees built in memory and compares its counts, bins,
 * density cells and outlier lists with figures worked out by hand or by a full sort. The tests go
 * through one helper that fixes the root path and the reference date, so a file's age follows from
 * the modification time its node was given. The bin tables are pinned first, since the later tests
 * address bins by index. The rest covers damaged sizes, refused configurations, the exact number
 * of cancellation polls and the smallest possible trees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/agesize/AgeSizeAnalysisCalculator.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using testing::directoryNode;
using testing::directoryWithStoredSize;
using testing::indexFileNode;
using testing::symlinkNode;
using Bins = AgeSizeAnalysisBins;

// Stands for "now" in these tests: a file modified at kReference - 7 * kDay is exactly seven days
// old, whatever the clock of the machine says.
constexpr std::int64_t kReference = 2'000'000'000;
constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
const std::function<bool()> kNeverCancelled = [] { return false; };

// Callers give only the setting they test. The defaults, 20 outliers and a poll every 256 nodes,
// are large enough that the small fixtures are listed whole and are polled for cancellation
// rarely.
std::expected<AgeSizeAnalysisResult, AgeSizeAnalysisError> analyze(
    const IndexNode& root, std::int64_t outliers = 20, std::int64_t interval = 256,
    const std::function<bool()>& cancelled = kNeverCancelled) {
  return AgeSizeAnalysisCalculator::analyze(root, "/scan", testing::atSeconds(kReference), {outliers, interval},
                                            cancelled);
}

// Keeps the order of the matches, so comparing the result checks the ranking as well as the
// selection.
std::vector<std::string> pathsOf(const std::vector<InvestigationMatch>& matches) {
  std::vector<std::string> paths;
  for (const InvestigationMatch& match : matches) {
    paths.push_back(match.path);
  }
  return paths;
}

TEST(AgeSizeAnalysis, BinsAreTheFixedLogarithmicTables) {
  // Bin 0 holds the future and bin 1 the first day; from bin 2 on, bin k starts at 2^(k-2) days.
  // Bin 9 thus starts at 128 days, or 11059200 seconds, and bin 18, the open one, at 65536 days.
  ASSERT_EQ(Bins::ageBins().size(), 19U);
  // Bin 0 holds just the empty files and bin 1 ends at 1024; from bin 2 on, bin k starts at
  // 4^(k+3) bytes. Bin 27 thus starts at 4^30 and bin 28, the open one, at 4^31, which is 2^62.
  ASSERT_EQ(Bins::sizeBins().size(), 29U);
  EXPECT_EQ(Bins::ageBins()[0], (FileAgeBinDefinition{"age_future", std::nullopt, 0, true}));
  EXPECT_EQ(Bins::ageBins()[1], (FileAgeBinDefinition{"age_0_86400", 0, 86400, false}));
  EXPECT_EQ(Bins::ageBins()[9].id, "age_11059200_22118400");
  EXPECT_EQ(Bins::ageBins()[18], (FileAgeBinDefinition{"age_gte_5662310400", 5662310400, std::nullopt, false}));
  EXPECT_EQ(Bins::sizeBins()[0], (FileSizeBinDefinition{"size_0_1", 0, 1}));
  EXPECT_EQ(Bins::sizeBins()[2], (FileSizeBinDefinition{"size_1024_4096", 1024, 4096}));
  EXPECT_EQ(Bins::sizeBins()[27].id, "size_1152921504606846976_4611686018427387904");
  EXPECT_EQ(Bins::sizeBins()[28],
            (FileSizeBinDefinition{"size_gte_4611686018427387904", 4611686018427387904, std::nullopt}));
  struct Case {
    std::int64_t bytes;
    std::size_t bin;
  };
  // Pairs such as 1023 and 1024 sit on both sides of a boundary: the lower bound belongs to a bin,
  // the upper bound to the next one.
  for (const Case c : {Case{0, 0}, {1, 1}, {1023, 1}, {1024, 2}, {4095, 2}, {4096, 3}, {kMax, 28}}) {
    EXPECT_EQ(Bins::sizeBinIndex(c.bytes), c.bin) << c.bytes;
  }
  struct Age {
    double seconds;
    std::size_t bin;
  };
  // Ages are fractional: 86399.5 seconds is still within the first day and must not be rounded up
  // into bin 2.
  for (const Age c : {Age{-1, 0}, {0, 1}, {86399.5, 1}, {86400, 2}, {86400.0 * 65536 - 1, 17}, {86400.0 * 65536, 18}}) {
    EXPECT_EQ(Bins::ageBinIndex(c.seconds), c.bin) << c.seconds;
  }
}

TEST(AgeSizeAnalysis, PlacesEveryFileOfAFixtureTree) {
  const IndexNode root = directoryNode(
      "scan", {indexFileNode("future.txt", 1023, kReference + 1), indexFileNode("now.bin", 1024, kReference),
               directoryNode("docs", {indexFileNode("Empty", 0, kReference - kDay),
                                      indexFileNode("old.dat", 5000, kReference - kDay * 65536), directoryNode("nothing")}),
               indexFileNode("a-week.log", 5000, kReference - 7 * kDay), symlinkNode("link", 3, 0)});
  const auto result = analyze(root);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->referenceDate, testing::atSeconds(kReference));
  // Directories and the link count as visited: scan, docs, nothing, link and the five files make
  // nine.
  EXPECT_EQ(result->visitedNodeCount, 9);
  EXPECT_EQ(result->analyzedFileCount, 5);
  EXPECT_EQ(result->ageAnalyzedFileCount, 5);
  EXPECT_EQ(result->invalidAllocatedSizeFileCount, 0);
  // 1023 + 1024 + 0 + 5000 + 5000 = 12047. The link's 3 bytes are in neither the total nor a bin.
  EXPECT_EQ(result->total, (FileDistributionMeasure{5, 12047, false}));
  EXPECT_EQ(result->ageBins[0].measure, (FileDistributionMeasure{1, 1023, false}));  // a second in the future
  EXPECT_EQ(result->ageBins[1].measure, (FileDistributionMeasure{1, 1024, false}));  // exactly now
  EXPECT_EQ(result->ageBins[2].measure, (FileDistributionMeasure{1, 0, false}));     // exactly one day
  EXPECT_EQ(result->ageBins[3].measure, (FileDistributionMeasure{0, 0, false}));
  EXPECT_EQ(result->ageBins[4].measure, (FileDistributionMeasure{1, 5000, false}));  // 4 to 8 days
  EXPECT_EQ(result->ageBins[18].measure, (FileDistributionMeasure{1, 5000, false}));
  EXPECT_EQ(result->sizeBins[0].measure, (FileDistributionMeasure{1, 0, false}));
  EXPECT_EQ(result->sizeBins[1].measure, (FileDistributionMeasure{1, 1023, false}));
  EXPECT_EQ(result->sizeBins[2].measure, (FileDistributionMeasure{1, 1024, false}));
  EXPECT_EQ(result->sizeBins[3].measure, (FileDistributionMeasure{2, 10000, false}));
  // One cell for each pair of an age bin and a size bin, empty ones included: 19 * 29 = 551.
  ASSERT_EQ(result->densityCells.size(), 551U);
  // Cells are stored row by row with the age bin as the row, so age 4 and size 3 are at 4 * 29 + 3
  // = 119. This is the seven-day-old file of 5000 bytes.
  EXPECT_EQ(result->densityCells[4 * 29 + 3], (FileAgeSizeDensityCell{4, 3, {1, 5000, false}}));
  EXPECT_EQ(result->densityCell(18, 3), (FileDistributionMeasure{1, 5000, false}));
  EXPECT_EQ(result->densityCell(0, 1), (FileDistributionMeasure{1, 1023, false}));
  // An empty cell inside the table gives a zero measure; an index outside it, negative ones
  // included, gives nullopt. Callers can tell the two apart.
  EXPECT_EQ(result->densityCell(0, 0), (FileDistributionMeasure{}));
  EXPECT_EQ(result->densityCell(18, 28), result->densityCells.back().measure);
  for (const auto& [row, column] : std::vector<std::pair<int, int>>{{19, 0}, {0, 29}, {-1, 0}, {0, -1}}) {
    EXPECT_EQ(result->densityCell(row, column), std::nullopt) << row << "," << column;
  }
  std::int64_t cellFiles = 0;
  for (const FileAgeSizeDensityCell& cell : result->densityCells) {
    cellFiles += cell.measure.fileCount;
  }
  // Each analyzed file lands in exactly one cell, so the cells add up to the file count.
  EXPECT_EQ(cellFiles, 5);

  // The two files of 5000 bytes tie, and the path settles it: "/scan/a-week.log" comes before
  // "/scan/docs/old.dat".
  EXPECT_EQ(pathsOf(result->largestFiles),
            (std::vector<std::string>{"/scan/a-week.log", "/scan/docs/old.dat", "/scan/now.bin", "/scan/future.txt",
                                      "/scan/docs/Empty"}));
  EXPECT_EQ(pathsOf(result->oldestFiles),
            (std::vector<std::string>{"/scan/docs/old.dat", "/scan/a-week.log", "/scan/docs/Empty", "/scan/now.bin",
                                      "/scan/future.txt"}));
  EXPECT_EQ(result->largestFiles[0], (InvestigationMatch{"/scan/a-week.log", "a-week.log", NodeKind::file, "log", 5000,
                                                         static_cast<double>(kReference - 7 * kDay)}));

  const auto two = analyze(root, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(pathsOf(two->largestFiles), (std::vector<std::string>{"/scan/a-week.log", "/scan/docs/old.dat"}));
  EXPECT_EQ(pathsOf(two->oldestFiles), (std::vector<std::string>{"/scan/docs/old.dat", "/scan/a-week.log"}));
  // A limit of zero is valid: it empties both lists and leaves the totals as they were.
  const auto none = analyze(root, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->largestFiles.empty());
  EXPECT_TRUE(none->oldestFiles.empty());
  EXPECT_EQ(none->total, result->total);
}

TEST(AgeSizeAnalysis, CountsDamagedSizesAndSaturatesSums) {
  const std::int64_t huge = std::int64_t{1} << 62;
  // The root's stored size of -1 must not matter: the damaged-size count below is 1, for the file
  // "negative" alone, because sizes are taken from files and not from directories.
  const IndexNode root = directoryWithStoredSize("scan",
                                                 {indexFileNode("a", huge, kReference), indexFileNode("b", huge, kReference),
                                                  indexFileNode("c", 7, kReference), indexFileNode("negative", -5, kReference)},
                                                 -1);
  const auto result = analyze(root);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->analyzedFileCount, 3);
  EXPECT_EQ(result->invalidAllocatedSizeFileCount, 1);
  // 2^62 + 2^62 is 2^63, one more than a signed 64-bit integer holds, so the sum stops at kMax and
  // the flag is set. The file count stays exact.
  EXPECT_EQ(result->total, (FileDistributionMeasure{3, kMax, true}));
  EXPECT_EQ(result->sizeBins[28].measure, (FileDistributionMeasure{2, kMax, true}));
  // Saturation is kept per measure: the bin holding only the 7-byte file stays exact while the
  // total does not.
  EXPECT_EQ(result->sizeBins[1].measure, (FileDistributionMeasure{1, 7, false}));
  EXPECT_EQ(result->ageBins[1].measure, (FileDistributionMeasure{3, kMax, true}));
  EXPECT_EQ(pathsOf(result->largestFiles), (std::vector<std::string>{"/scan/a", "/scan/b", "/scan/c"}));

  FileDistributionMeasure measure;
  measure.add(kMax);
  measure.add(1);
  // Once set, the flag stays set: adding zero bytes raises the count to 3 and leaves the sum at
  // kMax.
  measure.add(0);
  EXPECT_EQ(measure, (FileDistributionMeasure{3, kMax, true}));
}

TEST(AgeSizeAnalysis, RefusesBadConfigurationsAndStopsWhenCancelled) {
  const IndexNode root = directoryNode("scan", {indexFileNode("a", 1), indexFileNode("b", 2), indexFileNode("c", 3)});
  // The limit may run from 0 to 1000, both included; 1001 and -1 lie just outside.
  EXPECT_EQ(analyze(root, 1001).error(), AgeSizeAnalysisError::invalidOutlierLimit);
  EXPECT_EQ(analyze(root, -1).error(), AgeSizeAnalysisError::invalidOutlierLimit);
  EXPECT_TRUE(analyze(root, 1000));
  EXPECT_EQ(analyze(root, 20, 0).error(), AgeSizeAnalysisError::invalidCancellationCheckInterval);
  // A predicate that is true from the start ends the run at the poll made before the walk.
  EXPECT_EQ(analyze(root, 20, 1, [] { return true; }).error(), AgeSizeAnalysisError::cancelled);
  int calls = 0;
  EXPECT_EQ(analyze(root, 20, 2, [&] { return ++calls > 2; }).error(), AgeSizeAnalysisError::cancelled);
  EXPECT_EQ(calls, 3);  // before the walk, after node 2, after node 4
  calls = 0;
  // The tree has four nodes, so an interval of 3 gives one poll before the walk and one after node
  // 3. The third call that would cancel never comes, and the run succeeds.
  EXPECT_TRUE(analyze(root, 20, 3, [&] { return ++calls > 2; }));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ageSizeAnalysisErrorMessage(AgeSizeAnalysisError::cancelled), "The age and size analysis was cancelled.");
}

// Many files of few sizes and dates, so that the lists decide mostly on paths, checked against
// a full sort of every file.
TEST(AgeSizeAnalysis, OutliersAreTheFirstFilesOfTheWholeOrder) {
  std::mt19937 random(17);
  // Upper and lower case and names outside ASCII make the path comparison matter, since a
  // different collation would give a different order.
  const std::vector<std::string> names{"a", "A", "b", "Data", "data", "r\xC3\xA9sum\xC3\xA9", "\xE6\x97\xA5", "z"};
  std::function<IndexNode(const std::string&, int)> makeDirectory = [&](const std::string& name, int depth) {
    IndexNode directory = directoryNode(name);
    for (int count = static_cast<int>(random() % 7); count > 0; --count) {
      const std::string child = names[random() % names.size()] + std::to_string(random() % 4);
      if (directory.children().find(child).has_value()) {
        continue;
      }
      if (depth < 4 && random() % 3 == 0) {
        directory.addChild(makeDirectory(child, depth + 1));
      } else {
        // Half of the draws are zero and the dates span three seconds, so ties are frequent in
        // both lists.
        const std::int64_t sizes[] = {0, 0, 0, 7, 7, 100};
        directory.addChild(indexFileNode(child, sizes[random() % 6], kReference - static_cast<std::int64_t>(random() % 3)));
      }
    }
    return directory;
  };
  for (int round = 0; round < 40; ++round) {
    const IndexNode root = makeDirectory("scan", 0);
    std::vector<InvestigationMatch> files;
    for (IndexSubtreeWalk walk(root, "/scan"); const std::optional<IndexNodeView> node = walk.next();) {
      if (node->kind() == NodeKind::file) {
        files.push_back(InvestigationQueryEvaluator::makeMatch(walk.path(), *node));
      }
    }
    for (const std::int64_t limit : {1, 2, 5, 20}) {
      const auto result = analyze(root, limit);
      ASSERT_TRUE(result);
      for (const bool bySize : {true, false}) {
        const std::vector<InvestigationSortDescriptor> sort{
            bySize
                ? InvestigationSortDescriptor{InvestigationSortField::sizeBytes, InvestigationSortDirection::descending}
                : InvestigationSortDescriptor{InvestigationSortField::modifiedAt,
                                              InvestigationSortDirection::ascending}};
        std::vector<InvestigationMatch> expected = files;
        // std::ranges::sort does not keep equal elements in their old order, so precedes must
        // settle ties itself for this list to be well defined. Just the main field is given here.
        std::ranges::sort(
            expected, [&](const auto& a, const auto& b) { return InvestigationQueryEvaluator::precedes(a, b, sort); });
        // Without the minimum, resize would pad a short list with default matches whenever the
        // tree has fewer files than the limit.
        expected.resize(std::min<std::size_t>(expected.size(), static_cast<std::size_t>(limit)));
        EXPECT_EQ(bySize ? result->largestFiles : result->oldestFiles, expected)
            << "round " << round << " limit " << limit;
      }
    }
  }
}

// The root may itself be a file: its path is then the root path as given, with no name appended.
// An empty directory still gets the full table of 551 cells.
TEST(AgeSizeAnalysis, SmallestSubtrees) {
  const auto file = AgeSizeAnalysisCalculator::analyze(indexFileNode("only", 10, kReference), "/x/only",
                                                       testing::atSeconds(kReference), {}, kNeverCancelled);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->visitedNodeCount, 1);
  EXPECT_EQ(file->analyzedFileCount, 1);
  EXPECT_EQ(pathsOf(file->largestFiles), (std::vector<std::string>{"/x/only"}));
  const auto empty = analyze(directoryNode("scan"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->visitedNodeCount, 1);
  EXPECT_EQ(empty->analyzedFileCount, 0);
  EXPECT_EQ(empty->densityCells.size(), 551U);
}

}  // namespace
}  // namespace quorrel
