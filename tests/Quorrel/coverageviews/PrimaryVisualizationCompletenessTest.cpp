/*
 * Checks how a visualization kind and a list of assessments fold into one state, a summary and a
 * screen-reader text. The factory picks the subjects that the kind uses, puts them in the kind's
 * order and derives the state from them, and the texts are then read from the result. Inputs come
 * mostly from chipAssessment, and are built by hand where the wording turns on a particular
 * reason.
 */
#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

// Builds an assessment whose reasons fit its state: none for complete, unreadable for partial, and
// otherwise one chosen by subject. An estimated baselineComparability, for example, gets
// baselineCoverageUnknown. The binding is the same on each call, so results differ only in
// subject, state and reasons. Callers must pass a pair that the factory accepts, because the
// result is dereferenced.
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

  // The input is out of order and carries a baseline that a treemap does not use. The baseline is
  // dropped, and the unavailable capacity decides the state over partial paths and complete bytes.
  const auto treemap =
      PrimaryVisualizationCompleteness::make(VisualizationKind::treemap, {capacity, bytes, paths, baseline}, false);
  EXPECT_EQ(treemap.assessments, (std::vector{paths, bytes, capacity})) << "in the kind's order";
  EXPECT_EQ(treemap.state, C::unavailable);

  // The states are partial, complete and estimated in that order, so a fold that kept the last one
  // would give estimated.
  const auto growth =
      PrimaryVisualizationCompleteness::make(VisualizationKind::growth, {paths, bytes, baseline}, false);
  EXPECT_EQ(growth.state, C::partial) << "partial outranks estimated wherever it stands";
  EXPECT_EQ(growth.unavailableDetail, std::nullopt);

  // When a subject that the kind needs is absent, even the assessments that were supplied are left
  // out of the result.
  const auto heatmap = PrimaryVisualizationCompleteness::make(VisualizationKind::heatmap, {paths, bytes}, false);
  EXPECT_EQ(heatmap.state, C::unavailable);
  EXPECT_TRUE(heatmap.assessments.empty());
  EXPECT_EQ(heatmap.unavailableDetail, std::string(PrimaryVisualizationCompleteness::missingSubjectText));

  // The filter flag also makes the leaderboard unavailable, but here both assessments stay and the
  // detail text is a different one. The same inputs and flag leave a sunburst at the partial state
  // of its paths.
  const auto filtered = PrimaryVisualizationCompleteness::make(VisualizationKind::leaderboard, {paths, bytes}, true);
  EXPECT_EQ(filtered.state, C::unavailable);
  EXPECT_EQ(filtered.assessments.size(), 2u);
  EXPECT_EQ(filtered.unavailableDetail, std::string(PrimaryVisualizationCompleteness::filteredLeaderboardText));
  EXPECT_EQ(PrimaryVisualizationCompleteness::make(VisualizationKind::sunburst, {paths, bytes}, true).state, C::partial)
      << "the filter qualifies only the leaderboard";
}

TEST(PrimaryVisualizationCompletenessTest, SummariesAndTheScreenReaderText) {
  using S = CompletenessSubject;
  using C = CompletenessState;
  const CompletenessBinding binding{*CompletenessRootIdentity::make("r"), CompletenessScope::wholeRoot, 1, 1};
  const auto paths = chipAssessment(S::treePathEnumeration, C::complete);
  const auto bytes = chipAssessment(S::indexedAllocatedBytes, C::complete);
  // Made directly because chipAssessment would attach capacityUnavailable to this subject and
  // state, whereas this case is about shared blocks.
  const auto sharedBlocks = *CompletenessAssessment::make(binding, S::physicalCapacityAccounting, C::estimated,
                                                          {CompletenessReason::apfsSharedExtentUncertainty});
  const auto estimated =
      PrimaryVisualizationCompleteness::make(VisualizationKind::treemap, {paths, bytes, sharedBlocks}, false);
  EXPECT_EQ(estimated.accessibilityText(),
            "Treemap completeness: Estimated. Tree enumeration, Indexed allocated bytes, Physical capacity. Tile areas "
            "use indexed allocated bytes; physical capacity remains estimated because files may share blocks "
            "(reflinks).");
  // Partial paths outrank the estimated capacity, so the summary is the general sentence about
  // limits although the shared-block assessment is still among the inputs.
  const auto partialPaths = chipAssessment(S::treePathEnumeration, C::partial);
  EXPECT_EQ(
      PrimaryVisualizationCompleteness::make(VisualizationKind::treemap, {partialPaths, bytes, sharedBlocks}, false)
          .summary(),
      "Useful observed data is still shown, with the limits listed below.");
  EXPECT_EQ(PrimaryVisualizationCompleteness::make(VisualizationKind::columns, {paths, bytes}, false).summary(),
            "All displayed primary subjects have complete evidence.");
  // With no subjects to name, the text has the word "assessment" where the list of names would
  // stand.
  const auto missing = PrimaryVisualizationCompleteness::make(VisualizationKind::leaderboard, {}, false);
  EXPECT_EQ(missing.accessibilityText(),
            "Largest Files completeness: Unavailable. assessment. " + std::string(missing.missingSubjectText));

  struct GrowthCase {
    C state;
    CompletenessReason reason;
    std::string summary;
  };
  // Paths and bytes are complete in each row, so the baseline alone sets the state. The last two
  // rows are both unavailable and differ only in their reason, which shows that the reason selects
  // the sentence.
  for (const GrowthCase& c :
       {GrowthCase{C::estimated, CompletenessReason::baselineCoverageUnknown,
                   "The starting scan is from this location, but it does not record which items were included. "
                   "Growth shows an estimated comparison."},
        GrowthCase{C::unavailable, CompletenessReason::baselineScopeMismatch,
                   "The saved starting scan does not match this scan location, so Growth comparison evidence is "
                   "unavailable."},
        GrowthCase{C::unavailable, CompletenessReason::baselineUnavailable,
                   "No matching starting scan is available for this Growth comparison."}}) {
    const auto baseline = *CompletenessAssessment::make(binding, S::baselineComparability, c.state, {c.reason});
    EXPECT_EQ(
        PrimaryVisualizationCompleteness::make(VisualizationKind::growth, {paths, bytes, baseline}, false).summary(),
        c.summary);
  }
}

}  // namespace
}  // namespace quorrel
