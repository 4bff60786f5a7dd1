/*
 * Checks how a storage accounting result is translated into completeness assessments, one for the
 * indexed allocation and one for the physical capacity. Results come from the real calculator, are
 * wrapped with a binding that names a version and a scope, and are then assessed against the
 * binding the caller expects. Scope is compared before binding, and a mismatch in either gives an
 * error instead of an assessment. Reclaim and snapshot attribution take no evidence and get a
 * fixed unavailable verdict.
 */
#include <gtest/gtest.h>

#include "core/coverage/storage/StorageAccountingCalculator.h"
#include "core/coverage/storage/StorageAccountingCompletenessAdapter.h"
#include "tests/core/coverage/CompletenessTestSupport.h"
#include "tests/core/coverage/storage/StorageAccountingTestSupport.h"

namespace quorrel {
namespace {

using testing::accountingInput;
using testing::binding;
using Adapter = StorageAccountingCompletenessAdapter;
using E = CompletenessAssessmentError;
using R = CompletenessReason;
using S = CompletenessState;
using Scope = StorageAccountingScanScope;

// Ties a result to version 7 by default, the version the tests ask for, so a row passes another
// number only when it wants a binding mismatch.
CompletenessBoundEvidence<StorageAccountingResult> bound(StorageAccountingResult result,
                                                         CompletenessScope scope = CompletenessScope::wholeRoot,
                                                         std::uint64_t version = 7) {
  return {binding(version, scope), std::move(result)};
}

// Starts from clean facts and changes only scope and outcome, so a partial verdict can come only
// from these two or from the figures.
StorageAccountingResult calculated(testing::Figures figures, Scope scope = Scope::wholeVolume,
                                   ScanCoverageOutcome outcome = ScanCoverageOutcome::complete) {
  StorageAccountingScanCoverageFacts facts = testing::cleanWholeVolumeScan();
  facts.scope = scope;
  facts.outcome = outcome;
  return StorageAccountingCalculator::calculate(accountingInput(figures, facts));
}

struct Verdict {
  S state;
  std::vector<R> reasons;
  friend bool operator==(const Verdict&, const Verdict&) = default;
};

// A refused assessment is recorded as a failure by the non-fatal EXPECT. The fallback verdict
// merely lets the loop go on, and cannot hide the refusal even in rows that expect complete with
// no reasons.
Verdict verdictOf(const std::expected<CompletenessAssessment, E>& assessment) {
  EXPECT_TRUE(assessment.has_value()) << (assessment ? "" : assessment.error().message());
  return assessment ? Verdict{assessment->state(), assessment->reasons()} : Verdict{S::complete, {}};
}

TEST(StorageAccountingCompletenessAdapter, QualifiesAllocationAndCapacity) {
  constexpr std::nullopt_t absent = std::nullopt;
  // The calculator warns of extent overlap whenever it keeps an allocation, so the field is edited
  // by hand to reach a capacity verdict of complete.
  StorageAccountingResult decodedComplete = calculated({1000, 300, 400, 350, 500});
  decodedComplete.provenance.physicalAttribution = StoragePhysicalAttribution::unavailable;
  // The figures stay sound here. Only the allocation becomes unavailable, which shows that the
  // capacity verdict does not depend on enumeration coverage.
  StorageAccountingResult coverageUnavailable = calculated({1000, 300, 400, 350, 500});
  coverageUnavailable.provenance.enumerationCoverage = StorageEnumerationCoverage::unavailable;
  struct Case {
    const char* name;
    StorageAccountingResult result;
    CompletenessScope scope;
    Verdict allocation;
    Verdict capacity;
  };
  // Scan gaps lower the allocation verdict alone: a subtree or partial scan still has an estimated
  // capacity. Bad capacity figures work the other way round, so a total of -1 leaves the
  // allocation of 500 complete. Without an allocation both are unavailable.
  const Case cases[] = {
      {"consistent, complete whole volume", calculated({1000, 300, 400, 350, 500}), CompletenessScope::wholeRoot,
       {S::complete, {}}, {S::estimated, {R::apfsSharedExtentUncertainty}}},
      {"partial subtree", calculated({1000, 300, 400, 350, 500}, Scope::subtree), CompletenessScope::subtree,
       {S::partial, {R::subtreeScope}}, {S::estimated, {R::apfsSharedExtentUncertainty}}},
      {"partial whole volume", calculated({1000, 300, 400, 350, 500}, Scope::wholeVolume, ScanCoverageOutcome::partial),
       CompletenessScope::wholeRoot, {S::partial, {R::enumerationIncomplete}},
       {S::estimated, {R::apfsSharedExtentUncertainty}}},
      {"no allocation", calculated({1000, 300, 400, 350, absent}), CompletenessScope::wholeRoot,
       {S::unavailable, {R::capacityUnavailable}}, {S::unavailable, {R::capacityUnavailable}}},
      {"inconsistent without a total", calculated({-1, 300, 400, 350, 500}), CompletenessScope::wholeRoot,
       {S::complete, {}}, {S::unavailable, {R::capacityInconsistent}}},
      {"indeterminate", calculated({1000, 300, absent, 350, 500}), CompletenessScope::wholeRoot, {S::complete, {}},
       {S::unavailable, {R::capacityUnavailable}}},
      {"decoded with exact attribution", decodedComplete, CompletenessScope::wholeRoot, {S::complete, {}},
       {S::complete, {}}},
      {"enumeration coverage unavailable", coverageUnavailable, CompletenessScope::wholeRoot,
       {S::unavailable, {R::capacityUnavailable}}, {S::estimated, {R::apfsSharedExtentUncertainty}}},
  };
  for (const Case& c : cases) {
    const auto evidence = bound(c.result, c.scope);
    const auto allocation = Adapter::indexedAllocatedBytesAssessment(evidence, binding(7, c.scope));
    const auto capacity = Adapter::physicalCapacityAccountingAssessment(evidence, binding(7, c.scope));
    EXPECT_EQ(verdictOf(allocation), c.allocation) << c.name;
    EXPECT_EQ(verdictOf(capacity), c.capacity) << c.name;
    // Keeps the checks below from dereferencing an error; verdictOf has already reported it.
    if (allocation && capacity) {
      EXPECT_EQ(allocation->subject(), CompletenessSubject::indexedAllocatedBytes);
      EXPECT_EQ(capacity->subject(), CompletenessSubject::physicalCapacityAccounting);
      EXPECT_EQ(capacity->binding(), binding(7, c.scope));
    }
  }
}

TEST(StorageAccountingCompletenessAdapter, RefusesEvidenceOfAnotherScopeOrBinding) {
  using Scope2 = CompletenessScope;
  const StorageAccountingResult whole = calculated({1000, 300, 400, 350, 500});
  const StorageAccountingResult unknownScope = calculated({1000, 300, 400, 350, 500}, Scope::unknown);
  struct Case {
    const char* name;
    CompletenessBoundEvidence<StorageAccountingResult> evidence;
    CompletenessBinding expected;
    E error;
  };
  // The scope check sets the result's own scan scope against the scope of the expected binding. An
  // unknown scan scope is refused even for a whole root, and its error then names wholeRoot twice.
  // In the fourth row version and scope both differ, and the scope error wins. A binding mismatch
  // names the expected binding first and the evidence's second.
  const Case cases[] = {
      {"unknown scan scope", bound(unknownScope), binding(7),
       E{E::ScopeMismatch{Scope2::wholeRoot, Scope2::wholeRoot}}},
      {"whole volume, subtree binding", bound(whole, Scope2::subtree), binding(7, Scope2::subtree),
       E{E::ScopeMismatch{Scope2::wholeRoot, Scope2::subtree}}},
      {"bounded filter never matches", bound(whole, Scope2::boundedFilter), binding(7, Scope2::boundedFilter),
       E{E::ScopeMismatch{Scope2::wholeRoot, Scope2::boundedFilter}}},
      {"scope checked before binding", bound(whole, Scope2::wholeRoot, 8), binding(7, Scope2::subtree),
       E{E::ScopeMismatch{Scope2::wholeRoot, Scope2::subtree}}},
      {"another published version", bound(whole, Scope2::wholeRoot, 8), binding(7),
       E{E::BindingMismatch{binding(7), binding(8)}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Adapter::indexedAllocatedBytesAssessment(c.evidence, c.expected).error(), c.error) << c.name;
    EXPECT_EQ(Adapter::physicalCapacityAccountingAssessment(c.evidence, c.expected).error(), c.error) << c.name;
  }
  // The one matching subtree pair, so that a check refusing every subtree would not pass this
  // test.
  EXPECT_TRUE(Adapter::validateScope(Scope::subtree, Scope2::subtree).has_value());
}

TEST(StorageAccountingCompletenessAdapter, FixedAssessmentsAreUnavailable) {
  // A bounded filter is accepted here, though the assessments above refuse it, because there is no
  // scan scope to compare it with.
  const auto reclaim = Adapter::reclaimEstimateAssessment(binding(3, CompletenessScope::boundedFilter));
  ASSERT_TRUE(reclaim.has_value());
  EXPECT_EQ(reclaim->subject(), CompletenessSubject::reclaimEstimate);
  EXPECT_EQ(verdictOf(reclaim), (Verdict{S::unavailable, {R::reclaimEstimateUnknown}}));
  EXPECT_EQ(reclaim->binding(), binding(3, CompletenessScope::boundedFilter));

  const auto snapshots = Adapter::snapshotAttributionAssessment(binding());
  ASSERT_TRUE(snapshots.has_value());
  EXPECT_EQ(snapshots->subject(), CompletenessSubject::snapshotAttribution);
  EXPECT_EQ(verdictOf(snapshots), (Verdict{S::unavailable, {R::snapshotAttributionUnknown}}));
}

}  // namespace
}  // namespace quorrel
