/*
 * Checks the two adapters that turn raw evidence into a completeness assessment, one from a scan
 * coverage snapshot and one from access, cloud, package and filter facts. The snapshot tests start
 * from clean evidence, change one aspect, and pass it through a shared call that fixes the
 * expected binding at version 7. Tables then compare the resulting reasons and state. Refusals are
 * tested apart from the tables, because they yield an error and no assessment.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/coverage/AnalysisEligibilityCompletenessAdapter.h"
#include "core/coverage/ScanCoverageCompletenessAdapter.h"
#include "tests/core/coverage/CompletenessTestSupport.h"

namespace quorrel {
namespace {

using testing::binding;
using E = CompletenessAssessmentError;
using R = CompletenessReason;
using Lifecycle = CompletenessScanLifecycle;
using TraversalPolicy = CompletenessPackageTraversalPolicy;

// A readable, unexcluded, boundary-free snapshot of version 7, adjusted by `adjust`.
CompletenessBoundEvidence<ScanCoverageSnapshot> evidence(
    const std::function<void(ScanCoverageSnapshot::Fields&)>& adjust = {}) {
  // Version and readability are set explicitly so that the unadjusted evidence yields no reason;
  // each table row can then attribute its reasons to its own change.
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.publishedVersion = 7;
  fields.filesystemReadability = ScanFilesystemReadability::readable;
  // A default-constructed std::function is empty and throws std::bad_function_call when called, so
  // the default argument must be skipped.
  if (adjust) {
    adjust(fields);
  }
  // The binding stays at version 7 whatever adjust does. An adjustment of publishedVersion
  // therefore makes binding and snapshot disagree, which the refusal test uses.
  return {binding(7), ScanCoverageSnapshot(std::move(fields))};
}

// Passes the evidence together with the binding the caller expects, which is always binding(7).
// The defaults describe a finished scan that descends into packages, so they add no reason of
// their own.
std::expected<CompletenessAssessment, E> treePath(const CompletenessBoundEvidence<ScanCoverageSnapshot>& given,
                                                  Lifecycle lifecycle = Lifecycle::complete,
                                                  TraversalPolicy policy = TraversalPolicy::descendAndAccountExactlyOnce) {
  return ScanCoverageCompletenessAdapter::treePathEnumerationAssessment(given, binding(7), lifecycle, policy);
}

// An error yields an empty list, which would equal the expectation of a row without reasons. The
// EXPECT_TRUE keeps such a row from passing, and being non-fatal it lets the remaining rows run.
std::vector<R> reasonsOf(const std::expected<CompletenessAssessment, E>& assessment) {
  EXPECT_TRUE(assessment.has_value()) << (assessment ? "" : assessment.error().message());
  return assessment ? assessment->reasons() : std::vector<R>{};
}

TEST(ScanCoverageCompletenessAdapterTest, CleanCompleteScanIsComplete) {
  auto assessment = treePath(evidence());
  ASSERT_TRUE(assessment.has_value());
  EXPECT_EQ(assessment->state(), CompletenessState::complete);
  EXPECT_EQ(assessment->subject(), CompletenessSubject::treePathEnumeration);
  EXPECT_EQ(assessment->binding(), binding(7));
}

// Covers how reasons add up from four sources: lifecycle, outcome, snapshot details and package
// policy. A row lists its reasons in the sorted order the assessment stores, not in the order they
// were found.
TEST(ScanCoverageCompletenessAdapterTest, CollectsReasonsFromTheSnapshotAndLifecycle) {
  using Fields = ScanCoverageSnapshot::Fields;
  struct Case {
    const char* name;
    std::function<void(Fields&)> adjust;
    Lifecycle lifecycle;
    TraversalPolicy policy;
    std::vector<R> reasons;
  };
  // Some rows show one input overriding another. An aborted lifecycle replaces the failed outcome,
  // leaving scanAborted without scanFailed. A report of three unreadable items gives unreadable
  // even though the snapshot says readable. A partial outcome or unknown readability alone gives
  // no reason, so the assessment is still complete. Reasons from different sources combine: a scan
  // in progress that is partially readable yields both.
  const Case cases[] = {
      {"outcome failed",
       [](Fields& f) { f.outcome = ScanCoverageOutcome::failed; },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {R::scanFailed}},
      {"outcome in progress",
       [](Fields& f) { f.outcome = ScanCoverageOutcome::inProgress; },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {R::scanInProgress}},
      {"outcome partial adds nothing",
       [](Fields& f) { f.outcome = ScanCoverageOutcome::partial; },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {}},
      {"aborted whatever the outcome",
       [](Fields& f) { f.outcome = ScanCoverageOutcome::failed; },
       Lifecycle::aborted,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {R::scanAborted}},
      {"unknown readability, no report",
       [](Fields& f) { f.filesystemReadability = ScanFilesystemReadability::unknown; },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {}},
      {"report with nothing observed",
       [](Fields& f) { f.unreadableReport = ScanUnreadableReport{}; },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {}},
      {"readable but three observed",
       [](Fields& f) { f.unreadableReport = ScanUnreadableReport::make({}, 3, 0); },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {R::unreadable}},
      {"partially readable",
       [](Fields& f) { f.filesystemReadability = ScanFilesystemReadability::partiallyReadable; },
       Lifecycle::inProgress,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {R::scanInProgress, R::unreadable}},
      {"undescribed rules",
       [](Fields& f) { f.undescribedExclusionRuleCount = 2; },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {R::exclusionsOrPruning}},
      {"both boundaries",
       [](Fields& f) {
         // The two counts are independent, and a count of one in both yields two reasons, one for
         // the missing boundary identity and one for the mount boundary.
         f.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{1, 1};
       },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {R::boundaryIdentityUnavailable, R::mountBoundary}},
      {"negative boundary counts",
       [](Fields& f) {
         // A count below zero is treated like zero: no reason and no error.
         f.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{-1, 0};
       },
       Lifecycle::complete,
       TraversalPolicy::descendAndAccountExactlyOnce,
       {}},
      {"package policy", [](Fields&) {}, Lifecycle::failed, TraversalPolicy::unknown, {R::packagePolicy, R::scanFailed}},
  };
  for (const Case& c : cases) {
    auto assessment = treePath(evidence(c.adjust), c.lifecycle, c.policy);
    EXPECT_EQ(reasonsOf(assessment), c.reasons) << c.name;
    if (assessment) {
      // The state follows from the reasons alone: none means complete, at least one means partial.
      // This adapter's rows never expect unavailable, not even for a failed or aborted scan.
      EXPECT_EQ(assessment->state(), c.reasons.empty() ? CompletenessState::complete : CompletenessState::partial)
          << c.name;
    }
  }
}

// Evidence must belong to the publication being assessed. Two checks guard this, one on the whole
// binding and one on the version inside the snapshot.
TEST(ScanCoverageCompletenessAdapterTest, RefusesEvidenceOfAnotherPublication) {
  auto otherBinding = evidence();
  // Same version, different scope: the version alone is not enough for a match.
  otherBinding.binding = binding(7, CompletenessScope::subtree);
  auto mismatch = treePath(otherBinding);
  ASSERT_FALSE(mismatch.has_value());
  // The error holds the expected binding first and the one found in the evidence second.
  EXPECT_EQ(mismatch.error(), (E{E::BindingMismatch{binding(7), binding(7, CompletenessScope::subtree)}}));

  // Here the bindings agree at version 7, so the first check passes and the snapshot's own version
  // 5 is what gets refused, reported as expected 7, found 5.
  auto olderSnapshot = treePath(evidence([](auto& f) { f.publishedVersion = 5; }));
  ASSERT_FALSE(olderSnapshot.has_value());
  EXPECT_EQ(olderSnapshot.error(), (E{E::PublishedVersionMismatch{7, 5}}));
}

TEST(AnalysisEligibilityCompletenessAdapterTest, DecidesStateAndReasons) {
  using Access = CompletenessAccessState;
  using Cloud = CompletenessCloudPlaceholderEvidence;
  using Membership = CompletenessFilterMembership;
  using Scope = CompletenessScope;
  struct Case {
    Scope scope;
    Access access;
    Cloud cloud;
    TraversalPolicy policy;
    Membership membership;
    CompletenessState state;
    std::vector<R> reasons;
  };
  // An unavailable state carries a single reason, and the first cause found hides the rest. With
  // authorization lost, the offline cloud state and the unknown policy are not reported; with
  // access available, the offline state is reported and the policy is still left out. In the last
  // row even the subtree scope is dropped. Partial states do add up: a subtree with skipped
  // packages gives both packagePolicy and subtreeScope. A resident cloud file gives no reason.
  const Case cases[] = {
      {Scope::wholeRoot,
       Access::available,
       Cloud::notObserved,
       TraversalPolicy::descendAndAccountExactlyOnce,
       Membership::wholeScope,
       CompletenessState::complete,
       {}},
      {Scope::subtree,
       Access::available,
       Cloud::residentWithoutHydration,
       TraversalPolicy::skipDescendants,
       Membership::wholeScope,
       CompletenessState::partial,
       {R::packagePolicy, R::subtreeScope}},
      {Scope::boundedFilter,
       Access::available,
       Cloud::notObserved,
       TraversalPolicy::descendAndAccountExactlyOnce,
       Membership::boundedFilter,
       CompletenessState::partial,
       {R::boundedFilterMembership}},
      {Scope::wholeRoot,
       Access::authorizationLost,
       Cloud::offlineWithoutHydration,
       TraversalPolicy::unknown,
       Membership::wholeScope,
       CompletenessState::unavailable,
       {R::authorizationLost}},
      {Scope::wholeRoot,
       Access::available,
       Cloud::offlineWithoutHydration,
       TraversalPolicy::unknown,
       Membership::wholeScope,
       CompletenessState::unavailable,
       {R::cloudResidencyOffline}},
      {Scope::subtree,
       Access::available,
       Cloud::unknownWithoutHydration,
       TraversalPolicy::unknown,
       Membership::wholeScope,
       CompletenessState::unavailable,
       {R::cloudResidencyUnknown}},
  };
  for (const Case& c : cases) {
    auto assessment = AnalysisEligibilityCompletenessAdapter::assessment(binding(7, c.scope), c.access, c.cloud,
                                                                         c.policy, c.membership);
    EXPECT_EQ(reasonsOf(assessment), c.reasons);
    // Skips the value checks after an error, which reasonsOf has already recorded as a failure.
    if (assessment) {
      EXPECT_EQ(assessment->state(), c.state);
      EXPECT_EQ(assessment->subject(), CompletenessSubject::analysisEligibility);
    }
  }
}

TEST(AnalysisEligibilityCompletenessAdapterTest, FilterScopeMismatchComesFirst) {
  // Lost authorization would by itself give an unavailable assessment. Getting the mismatch error
  // instead shows that scope and membership are compared before access is looked at.
  auto mismatch = AnalysisEligibilityCompletenessAdapter::assessment(
      binding(7, CompletenessScope::boundedFilter), CompletenessAccessState::authorizationLost,
      CompletenessCloudPlaceholderEvidence::notObserved, TraversalPolicy::descendAndAccountExactlyOnce,
      CompletenessFilterMembership::wholeScope);
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error(),
            (E{E::FilterScopeMismatch{CompletenessScope::boundedFilter, CompletenessFilterMembership::wholeScope}}));
  // The opposite disagreement, a bounded filter membership on a binding without that scope, is
  // refused as well.
  EXPECT_FALSE(AnalysisEligibilityCompletenessAdapter::assessment(
                   binding(7), CompletenessAccessState::available, CompletenessCloudPlaceholderEvidence::notObserved,
                   TraversalPolicy::descendAndAccountExactlyOnce, CompletenessFilterMembership::boundedFilter)
                   .has_value());
}

}  // namespace
}  // namespace quorrel
