/*
 * Checks how recorded estimates become retained-memory totals per kind. Each test records
 * allocations or rows in a ViewerRetainedDataBuilder, calls `finish` with a revision and inspects
 * the resulting components. Allocations with the same identity are merged, string bytes shared
 * with the index are subtracted, and sums stop at the largest value instead of wrapping. The
 * expected bytes combine `sizeof` with the lengths of the literals used, so changing a literal
 * means changing its sum.
 */
#include "Quorrel/viewer/model/ViewerRetainedDataDiagnostics.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using RetainedKind = ViewerRetainedComponentKind;

// The caller chooses the identity: passing one pointer twice stands for a single allocation with
// two holders, a fresh pointer for a separate one.
ViewerRetainedAllocationEstimate builderTestEstimate(std::shared_ptr<const void> identity, RetainedKind kind,
                                                     std::uint64_t bytes) {
  ViewerRetainedAllocationEstimate estimate;
  estimate.identity = std::move(identity);
  estimate.component = kind;
  estimate.elementCount = 1;
  estimate.estimatedRetainedBytes = bytes;
  estimate.evidence = {ViewerRetainedEvidence::valueStride};
  return estimate;
}

// Keeps the order of the components, so comparing the result checks their order as well as their
// names.
std::vector<std::string> builderTestWireNames(const ViewerVisualizationRetainedDataDiagnostics& diagnostics) {
  std::vector<std::string> names;
  for (const ViewerRetainedComponent& component : diagnostics.components) {
    names.emplace_back(viewerRetainedComponentWireName(component.kind));
  }
  return names;
}

TEST(ViewerRetainedDataBuilderTest, NothingRetainedGivesZeroTotalsWithTheFixedFlags) {
  const ViewerVisualizationRetainedDataDiagnostics diagnostics = ViewerRetainedDataBuilder{}.finish(4);
  EXPECT_EQ(diagnostics.payloadRevision, 4u);
  EXPECT_TRUE(diagnostics.components.empty());
  EXPECT_EQ(diagnostics.estimatedRetainedBytes, 0u);
  // The flags and the list of unestimated parts describe the estimate itself, so they are filled
  // in even when nothing was recorded. The strings are compared exactly and in order; renaming or
  // moving one changes the record.
  const QuorrelCLIViewerPresentationDiagnostics record = diagnostics.cliPresentationDiagnostics(Timestamp{});
  EXPECT_EQ(record.schemaVersion, 1);
  EXPECT_EQ(record.modelIdentifier, "quorrel.viewer-presentation-retained.v2");
  EXPECT_TRUE(record.excludesCoreSnapshotTree && record.isPartialEstimate);
  EXPECT_EQ(record.unestimated,
            (std::vector<std::string>{"allocator_headers_and_spare_capacity", "string_capacity_and_shared_backing",
                                      "qt_widget_state", "image_wrapper_and_framework_caches",
                                      "collection_hash_control_storage", "nested_investigation_strings",
                                      "pipeline_temporaries"}));
  EXPECT_EQ(ViewerVisualizationRetainedDataDiagnostics::empty().payloadRevision, 0u);
  EXPECT_EQ(ViewerVisualizationRetainedDataDiagnostics::empty().unestimated, ViewerRetainedUnestimated{});
}

TEST(ViewerRetainedDataBuilderTest, CountsASharedAllocationOnceInKindOrderWhateverTheOrderOfCalls) {
  const auto sharedLeaves = std::make_shared<int>(0);
  const ViewerRetainedAllocationEstimate leaves = builderTestEstimate(sharedLeaves, RetainedKind::treemapLeaves, 100);
  const ViewerRetainedAllocationEstimate bitmap =
      builderTestEstimate(std::make_shared<int>(0), RetainedKind::treemapBitmap, 40);
  const std::vector<GrowthEntry> growers{{"a/b", "b", 5, 10, GrowthNode::Status::grown}};
  const std::vector<LeaderboardRowModel> rows{{1, "/r/x", "x", 9, Timestamp{}, "", 4}};

  // Both builders get the same records in opposite order, with the leaves twice in each. One
  // passes a list and the other single estimates, which must make no difference.
  ViewerRetainedDataBuilder forward;
  forward.record({leaves, bitmap, leaves});  // the current render and its cache entry
  forward.recordLeaderboardRows(rows);
  forward.recordGrowth(growers, {});
  ViewerRetainedDataBuilder backward;
  backward.recordGrowth(growers, {});
  backward.recordLeaderboardRows(rows);
  backward.record(bitmap);
  backward.record(leaves);
  backward.record(leaves);

  const ViewerVisualizationRetainedDataDiagnostics diagnostics = forward.finish(1);
  EXPECT_EQ(diagnostics.components, backward.finish(1).components);
  // Growth comes last although `backward` recorded it first: the position depends on the kind and
  // not on the call.
  EXPECT_EQ(builderTestWireNames(diagnostics),
            (std::vector<std::string>{"treemap_leaves", "treemap_bitmap", "leaderboard_rows", "growth_rows"}));
  EXPECT_EQ(diagnostics.component(RetainedKind::treemapLeaves)->allocationCount, 1u);
  EXPECT_EQ(diagnostics.component(RetainedKind::growthRows)->estimatedRetainedBytes, sizeof(GrowthEntry) + 4);
  // The leaves count once, so 100 + 40 = 140. The growth strings "a/b" and "b" add 4 bytes. The
  // leaderboard strings have 5 bytes, 4 of them shared, and add 1.
  EXPECT_EQ(diagnostics.estimatedRetainedBytes,
            140 + sizeof(GrowthEntry) + 4 + sizeof(LeaderboardRowModel) + 5 - 4);
}

TEST(ViewerRetainedDataBuilderTest, StringsSharedWithTheIndexAreChargedAtMostTheirLength) {
  ViewerRetainedDataBuilder builder;
  // Shared bytes beyond the rows' own strings ("/r/x" + "x" = 5 bytes) are capped at those.
  builder.recordLeaderboardRows({{1, "/r/x", "x", 9, Timestamp{}, "", 500}});
  AgeSizeAnalysisResult analysis;
  analysis.ageBins.resize(2);
  analysis.largestFiles = {{"/r/big.iso", "big.iso", NodeKind::file, std::string("iso"), 10, 0}};
  builder.recordAgeSizeAnalysis(analysis);
  const ViewerVisualizationRetainedDataDiagnostics diagnostics = builder.finish(1);

  const ViewerRetainedComponent& leaderboard = *diagnostics.component(RetainedKind::leaderboardRows);
  EXPECT_EQ(leaderboard.sharedCoreStringUTF8Bytes, 5u);
  // With the cap the strings add 5 - 5 = 0. Subtracting the claimed 500 from an unsigned 5 would
  // wrap to a huge number.
  EXPECT_EQ(leaderboard.estimatedRetainedBytes, sizeof(LeaderboardRowModel));
  const ViewerRetainedComponent& ageSize = *diagnostics.component(RetainedKind::ageSizeAnalysis);
  // Two age bins and one file make three elements. The path, name and extension have 10 + 7 + 3 =
  // 20 bytes; the 7 of the name are shared with the index, which leaves 13 to charge.
  EXPECT_EQ(ageSize.elementCount, 3u);
  EXPECT_EQ(ageSize.logicalStringUTF8Bytes, 10u + 7 + 3);
  EXPECT_EQ(ageSize.sharedCoreStringUTF8Bytes, 7u) << "the file's name";
  EXPECT_EQ(ageSize.estimatedRetainedBytes, 2 * sizeof(FileAgeHistogramBin) + sizeof(InvestigationMatch) + 13);
}

TEST(ViewerRetainedDataBuilderTest, RowListsCountTheirRecordsAndOnlyTheStringsTheyOwn) {
  // The builder accepts a row type declared in this test, so it does not depend on one fixed row
  // struct. The titles stay empty, and the expected charge is the rows' size alone.
  struct KindRow {
    std::int64_t bytes = 0;
    std::string title;
  };
  HeatmapModel heatmap;
  heatmap.columns = {{FileKindCategory::video},
                     {HeatmapColumnModel::OtherKinds{{FileKindCategory::audio, FileKindCategory::archive}}}};
  // The second row is the summary row: it has no path of its own but lists the two folders it
  // stands for. The last value of each row is its shared string bytes, 6 for "Movies" and 0 here.
  heatmap.rows = {{"Movies", std::string("/r/Movies"), {}, {7, 0}, 6},
                  {std::string(HeatmapRowModel::otherTitle), std::nullopt, {"/r/a", "/r/b"}, {1, 2}, 0}};
  ViewerRetainedDataBuilder builder;
  builder.recordHeatmapModel(heatmap);
  builder.recordFileKindStatsRows(std::vector<KindRow>(3));
  builder.recordFileKindConstituentRows(std::vector<KindRow>{});
  const ViewerVisualizationRetainedDataDiagnostics diagnostics = builder.finish(1);

  const ViewerRetainedComponent& model = *diagnostics.component(RetainedKind::heatmapModel);
  EXPECT_EQ(model.elementCount, 2u + 2 + 4 + 2) << "rows, columns, cells and the folded kinds";
  EXPECT_EQ(model.logicalStringUTF8Bytes, 6u + 9 + 5) << "titles and paths; the summary row's paths are not measured";
  EXPECT_EQ(model.sharedCoreStringUTF8Bytes, 6u);
  // The measured strings have 6 + 9 + 5 = 20 bytes, and 6 of them are shared, so 14 are charged on
  // top of the rows, columns, cells and folded kinds.
  EXPECT_EQ(model.estimatedRetainedBytes, 2 * sizeof(HeatmapRowModel) + 2 * sizeof(HeatmapColumnModel) +
                                              4 * sizeof(std::int64_t) + 2 * sizeof(FileKindCategory) + 20 - 6);
  const ViewerRetainedComponent& stats = *diagnostics.component(RetainedKind::fileKindStatsRows);
  EXPECT_EQ(stats.estimatedRetainedBytes, 3 * sizeof(KindRow));
  EXPECT_EQ(stats.evidence.names(), std::vector<std::string_view>{"value_stride"});
  EXPECT_EQ(diagnostics.component(RetainedKind::fileKindConstituentRows), nullptr) << "an empty list retains nothing";

  // `finish` does not use the builder up: records added afterwards appear in the next result,
  // while `diagnostics` keeps what it had.
  builder.recordFileKindConstituentRows(std::vector<KindRow>(2));
  const ViewerVisualizationRetainedDataDiagnostics later = builder.finish(2);
  const ViewerRetainedComponent& constituents = *later.component(RetainedKind::fileKindConstituentRows);
  EXPECT_EQ(constituents.elementCount, 2u);
  EXPECT_EQ(constituents.evidence.names(), (std::vector<std::string_view>{"value_stride", "count_only"}));
}

TEST(ViewerRetainedDataBuilderTest, InvestigationCountsOneAllocationPerPathSetInUse) {
  struct Case {
    std::optional<InvestigationQueryResult> result;
    std::uint64_t matched;
    std::uint64_t context;
    std::uint64_t membershipAllocations;  // 0: no membership component
    std::uint64_t membershipElements;
  };
  InvestigationQueryResult twoMatches;
  twoMatches.matches.resize(2);
  // A set counts as an allocation only when it has members: 3 and 0 give one allocation with 3
  // elements, 2 and 5 give two with 7, and 0 and 0 give no component at all.
  const std::vector<Case> cases{
      {std::nullopt, 0, 0, 0, 0},
      {InvestigationQueryResult{}, 3, 0, 1, 3},
      {twoMatches, 2, 5, 2, 7},
  };
  for (const Case& tested : cases) {
    ViewerRetainedDataBuilder builder;
    builder.recordInvestigation(tested.result, tested.matched, tested.context);
    const ViewerVisualizationRetainedDataDiagnostics diagnostics = builder.finish(1);
    const ViewerRetainedComponent* membership = diagnostics.component(RetainedKind::investigationMembership);
    ASSERT_EQ(membership != nullptr, tested.membershipAllocations > 0) << tested.matched << "+" << tested.context;
    if (membership != nullptr) {
      EXPECT_EQ(membership->allocationCount, tested.membershipAllocations);
      EXPECT_EQ(membership->elementCount, tested.membershipElements);
      EXPECT_EQ(membership->evidence.names(), (std::vector<std::string_view>{"value_stride", "count_only"}));
    }
    const ViewerRetainedComponent* result = diagnostics.component(RetainedKind::investigationResult);
    // A result without matches still has a component, with zero elements; only a missing result
    // leaves it out. An empty row list, by contrast, gets none.
    ASSERT_EQ(result != nullptr, tested.result.has_value());
    if (result != nullptr) {
      EXPECT_EQ(result->allocationCount, 1u);
      EXPECT_EQ(result->elementCount, tested.result->matches.size());
    }
  }
}

// Each sum is pushed past the limit: the bytes within one kind, the elements of the two path sets,
// and the total over the kinds. Plain unsigned addition would turn the largest value plus 10 into
// 9, making the biggest holder look like the smallest.
TEST(ViewerRetainedDataBuilderTest, SumsStopAtTheLargestCount) {
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  ViewerRetainedDataBuilder builder;
  builder.record(builderTestEstimate(std::make_shared<int>(0), RetainedKind::treemapLeaves, largest));
  builder.record(builderTestEstimate(std::make_shared<int>(0), RetainedKind::treemapLeaves, 10));
  builder.record(builderTestEstimate(std::make_shared<int>(0), RetainedKind::sunburstSlices, 10));
  builder.recordInvestigation(std::nullopt, largest, largest);
  const ViewerVisualizationRetainedDataDiagnostics diagnostics = builder.finish(1);
  EXPECT_EQ(diagnostics.component(RetainedKind::treemapLeaves)->estimatedRetainedBytes, largest);
  EXPECT_EQ(diagnostics.component(RetainedKind::investigationMembership)->elementCount, largest);
  EXPECT_EQ(diagnostics.estimatedRetainedBytes, largest);
}

}  // namespace
}  // namespace quorrel
