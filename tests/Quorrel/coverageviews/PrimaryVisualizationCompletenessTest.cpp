#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

CompletenessAssessment chipAssessment(CompletenessSubject subject, CompletenessState state) {
  const CompletenessBinding binding{*CompletenessRootIdentity::make("r"), CompletenessScope::wholeRoot, 1, 1};
  std::set<CompletenessReason> reasons;
  if (state == CompletenessState::partial) {
    reasons = {CompletenessReason::unreadable};
  } else if (state != CompletenessState::complete) {
    reasons = {subject == CompletenessSubject::baselineComparability ? CompletenessReason::baselineCoverageUnknown
                                                                     : CompletenessReason::capacityUnavailable};
  }
  auto made = CompletenessAssessment::make(binding, subject, state, reasons);
  EXPECT_TRUE(made.has_value());
  return *made;
}

TEST(PrimaryVisualizationCompletenessTest, PicksTheSubjectsOfEachKindAndFoldsTheirStates) {
  using S = CompletenessSubject;
  using C = CompletenessState;
  const auto paths = chipAssessment(S::treePathEnumeration, C::partial);
  const auto bytes = chipAssessment(S::indexedAllocatedBytes, C::complete);
  const auto capacity = chipAssessment(S::physicalCapacityAccounting, C::unavailable);
  const auto baseline = chipAssessment(S::baselineComparability, C::estimated);

  const auto treemap = PrimaryVisualizationCompleteness::make(VisualizationKind::treemap,
                                                              {capacity, bytes, paths, baseline}, false);
  EXPECT_EQ(treemap.assessments, (std::vector{paths, bytes, capacity})) << "in the kind's order";
  EXPECT_EQ(treemap.state, C::unavailable);

  const auto growth = PrimaryVisualizationCompleteness::make(VisualizationKind::growth, {paths, bytes, baseline}, false);
  EXPECT_EQ(growth.state, C::estimated) << "a later estimated replaces partial";
  EXPECT_EQ(growth.unavailableDetail, std::nullopt);

  const auto heatmap = PrimaryVisualizationCompleteness::make(VisualizationKind::heatmap, {paths, bytes}, false);
  EXPECT_EQ(heatmap.state, C::unavailable);
  EXPECT_TRUE(heatmap.assessments.empty());
  EXPECT_EQ(heatmap.unavailableDetail, std::string(PrimaryVisualizationCompleteness::missingSubjectText));

  const auto filtered = PrimaryVisualizationCompleteness::make(VisualizationKind::leaderboard, {paths, bytes}, true);
  EXPECT_EQ(filtered.state, C::unavailable);
  EXPECT_EQ(filtered.assessments.size(), 2u);
  EXPECT_EQ(filtered.unavailableDetail, std::string(PrimaryVisualizationCompleteness::filteredLeaderboardText));
  EXPECT_EQ(PrimaryVisualizationCompleteness::make(VisualizationKind::sunburst, {paths, bytes}, true).state,
            C::partial)
      << "the filter qualifies only the leaderboard";
}

}  // namespace
}  // namespace quorrel
