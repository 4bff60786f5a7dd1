/*
 * Checks the extent arithmetic behind duplicate groups in three steps: merging one file's extents,
 * sweeping several members' extents for distinct and shared bytes, and turning a group into an
 * allocation result. The first two work on literal extents, while the last reads them from a fake
 * disk. A group names its members by index into state.candidates, so the order in which paths are
 * pushed fixes what each group means. The read and unattributed counters run on through the last
 * test, which makes its checks depend on their order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"
#include "tests/core/analysis/duplicates/FakeDuplicateDisk.h"

namespace quorrel {
namespace {

using Extents = std::vector<DuplicatePhysicalExtent>;

TEST(DuplicateExtentSharing, MergesOneFilesExtentsAndRefusesImpossibleOnes) {
  // The input is unsorted: 0 to 4,096, 4,096 to 8,192 and 8,192 to 8,292 touch, and 8,200 to 8,250
  // lies inside the last, leaving a single extent.
  const auto merged = DuplicateAnalysisCalculator::mergedExtents(
      {{1, 8'192, 100}, {1, 0, 4'096}, {1, 4'096, 4'096}, {1, 8'200, 50}}, 1);
  EXPECT_EQ(merged, (Extents{{1, 0, 8'292}})) << "touching and overlapping extents merge";
  const Extents impossible[] = {
      {{2, 0, 4'096}},                            // on another device than the file
      {{1, -1, 4'096}},                           // before the device's start
      {{1, 0, 0}},                                // empty
      {{1, testing::kLargest - 10, 4'096}},       // ends past Int64
  };
  for (const Extents& extents : impossible) {
    EXPECT_EQ(DuplicateAnalysisCalculator::mergedExtents(extents, 1),
              std::unexpected(DuplicateFileReaderError::metadataUnavailable));
  }
}

TEST(DuplicateExtentSharing, SweepsSharedAndDistinctBytesPerDevice) {
  using Sweep = DuplicateAnalysisCalculator::ExtentSweep;
  const struct {
    const char* layout;
    std::vector<Extents> members;
    // Distinct bytes come first, then bytes held by more than one member. Three full clones share
    // 100 bytes, not 200, as a range counts once however many members cover it.
    Sweep sweep;
  } cases[] = {
      {"overlapping halves", {{{1, 0, 100}}, {{1, 50, 100}}}, {150, 50}},
      {"full clones", {{{1, 0, 100}}, {{1, 0, 100}}, {{1, 0, 100}}}, {100, 100}},
      {"same offsets on two devices", {{{1, 0, 100}}, {{2, 0, 100}}}, {200, 0}},
      {"apart", {{{1, 0, 10}, {1, 20, 10}}, {{1, 40, 10}}}, {30, 0}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(DuplicateAnalysisCalculator::sweepExtentEvents(DuplicateAnalysisCalculator::extentEvents(test.members)),
              test.sweep)
        << test.layout;
  }
  // Events open a range with +1 and close it with -1. Each device's range fits by itself; only the
  // sum, 10 past the largest value, has no result.
  EXPECT_EQ(DuplicateAnalysisCalculator::sweepExtentEvents(
                {{1, 0, +1}, {1, testing::kLargest, -1}, {2, 0, +1}, {2, 10, -1}}),
            std::nullopt)
      << "a union past Int64";
}

TEST(DuplicateExtentSharing, MeasuresAGroupOnlyWhenEveryMembersExtentsAddUp) {
  testing::FakeDuplicateDisk disk;
  const auto file = [&](const std::string& path, std::int64_t allocated, std::optional<Extents> extents,
                        std::string content = "data") {
    disk.add(path, {.content = std::move(content), .allocatedBytes = allocated, .extents = std::move(extents)});
  };
  file("/clone-1", 4'096, Extents{{1, 0, 4'096}});
  file("/clone-2", 4'096, Extents{{1, 0, 4'096}});
  file("/clone-3", 4'096, Extents{{1, 0, 4'096}});
  file("/half", 8'192, Extents{{1, 4'096, 8'192}});
  file("/short", 8'192, Extents{{1, 0, 4'096}});
  file("/unreadable", 4'096, std::nullopt);
  file("/empty-1", 0, std::nullopt, "");
  file("/empty-2", 0, std::nullopt, "");
  AnalysisState state;
  for (const std::string path : {"/clone-1", "/clone-2", "/clone-3", "/half", "/short", "/unreadable", "/empty-1",
                                 "/empty-2"}) {
    state.candidates.push_back({disk.metadata(path).value(), 1});
  }
  const auto allocation = [&](const DuplicateAnalysisCalculator::Group& group) {
    return DuplicateAnalysisCalculator::physicalAllocation(group, disk, testing::kRunning, state);
  };
  EXPECT_EQ(allocation({0, 1, 2}), (DuplicatePhysicalAllocation{4'096, 0})) << "three full clones";
  EXPECT_EQ(allocation({0, 3}), (DuplicatePhysicalAllocation{0, 4'096})) << "union 12,288 less the larger 8,192";
  // Three reads for the clones and two for the second group: /clone-1 is read again.
  EXPECT_EQ(disk.extentReads, 5);
  EXPECT_EQ(allocation({6, 7}), (DuplicatePhysicalAllocation{0, 0}));
  EXPECT_EQ(disk.extentReads, 5) << "empty files are never queried";
  EXPECT_EQ(state.physicalExtentUnattributedGroupCount, 0);
  EXPECT_EQ(allocation({0, 4}), std::nullopt) << "extents short of the allocation";
  EXPECT_EQ(allocation({0, 5}), std::nullopt) << "extents that cannot be read";
  EXPECT_EQ(state.physicalExtentUnattributedGroupCount, 2);
  EXPECT_TRUE(state.issueCounts.empty());

  // Cancellation is an error, unlike the empty optional of a group that can't be measured.
  EXPECT_EQ(DuplicateAnalysisCalculator::physicalAllocation({0, 1}, disk, [] { return true; }, state),
            std::unexpected(DuplicateAnalysisError::cancelled));
}

}  // namespace
}  // namespace quorrel
