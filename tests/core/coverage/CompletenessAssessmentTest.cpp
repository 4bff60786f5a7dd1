/*
 * Checks the rules that a completeness assessment must meet before it exists. A root identity goes
 * into a binding, the binding with a subject, state and reasons into an assessment, and
 * assessments with one common binding into a set; each factory returns a typed error when a rule
 * is broken. The tests pin which error wins when several apply, and the sorted order in which
 * reasons and subjects come out. The last test reduces an assessment to a coarse category.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/coverage/CompletenessAnalyticsCategory.h"
#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessAssessmentSet.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"
#include "tests/core/coverage/CompletenessTestSupport.h"

namespace quorrel {
namespace {

using testing::assessment;
using testing::binding;
using testing::rootIdentity;
using E = CompletenessAssessmentError;
using R = CompletenessReason;
using S = CompletenessState;
using Subject = CompletenessSubject;

TEST(CompletenessRootIdentityTest, RefusesEmptyPathFormsAndSeparators) {
  struct Case {
    std::string_view text;
    // No value means that the text must be accepted.
    std::optional<CompletenessAssessmentErrorCode> error;
  };
  // The rules are literal. The prefix "path:" is refused in lower case, while "Path:x" passes. A
  // slash or backslash is refused wherever it stands, as in "root-device:1/2". A single space is
  // not empty, because nothing is trimmed.
  const Case cases[] = {
      {"", CompletenessAssessmentErrorCode::emptyRootIdentity},
      {"path:", CompletenessAssessmentErrorCode::unsafeRootIdentity},
      {"path:volume", CompletenessAssessmentErrorCode::unsafeRootIdentity},
      {"volume:ABC|root-device:1/2", CompletenessAssessmentErrorCode::unsafeRootIdentity},
      {"device:1\\root-inode:2", CompletenessAssessmentErrorCode::unsafeRootIdentity},
      {"device:16777232|root-inode:2", std::nullopt},
      {"volume:5E1A-77|root-device:1|root-inode:2|root-generation:9", std::nullopt},
      {" ", std::nullopt},
      {"Path:x", std::nullopt},
  };
  for (const Case& c : cases) {
    auto identity = CompletenessRootIdentity::make(c.text);
    if (c.error) {
      ASSERT_FALSE(identity.has_value()) << c.text;
      EXPECT_EQ(identity.error().code(), *c.error) << c.text;
    } else {
      ASSERT_TRUE(identity.has_value()) << c.text;
      // An accepted identity is kept unchanged, so it can be compared as plain text.
      EXPECT_EQ(identity->opaqueValue(), c.text);
    }
  }
}

TEST(CompletenessBindingTest, ValidateMatchesCarriesBothBindingsOnAnyDifference) {
  const CompletenessBinding evidence = binding(7);
  EXPECT_TRUE(evidence.validateMatches(binding(7)).has_value());

  const CompletenessBinding expected = binding(8);
  EXPECT_NE(evidence, expected);
  auto mismatch = evidence.validateMatches(expected);
  ASSERT_FALSE(mismatch.has_value());
  // Called on the evidence with the expected binding as argument, yet the error lists the expected
  // one first. Swapping them would make the error report the wrong side as stale.
  EXPECT_EQ(mismatch.error(), (E{E::BindingMismatch{expected, evidence}}));
  EXPECT_EQ(mismatch.error().codeText(), "binding_mismatch");

  EXPECT_FALSE(evidence.validateMatches(binding(7, CompletenessScope::subtree)).has_value());
  // Generation 3 and version 7 are the values the helper's binding(7) carries, so adding the
  // whole-root scope must give an equal binding.
  const VolumeCompletenessBindingEvidence volume{rootIdentity(), 3, 7};
  EXPECT_EQ(volume.binding(CompletenessScope::wholeRoot), evidence);
}

TEST(CompletenessAssessmentTest, StoresReasonsSortedByRawValue) {
  // The reasons go in with unreadable first and must come out by their raw text, where
  // "scan_failed" sorts before "unreadable". Output is thus the same whatever the order of input.
  auto made =
      assessment(Subject::treePathEnumeration, S::partial, {R::unreadable, R::scanFailed, R::exclusionsOrPruning});
  EXPECT_EQ(made.reasons(), (std::vector<R>{R::exclusionsOrPruning, R::scanFailed, R::unreadable}));
}

// Three checks run in order: whether the state may have reasons at all, then whether the reasons
// fit the state, then whether they fit the subject. A later check is reached only when the earlier
// ones pass.
TEST(CompletenessAssessmentTest, RuleViolationsInTheirPrecedence) {
  struct Case {
    const char* name;
    Subject subject;
    S state;
    std::set<R> reasons;
    E expected;
  };
  // In the "subject pass" row both reasons are legal for partial, so the state pass finds nothing
  // and changeHistoryTruncated is refused for the tree subject. The error names the offending
  // reason together with the state or subject it clashes with, so callers can tell the two passes
  // apart.
  const Case cases[] = {
      {"complete with reason",
       Subject::treePathEnumeration,
       S::complete,
       {R::unreadable},
       E{E::CompleteAssessmentHasReasons{}}},
      {"partial without reason", Subject::treePathEnumeration, S::partial, {}, E{E::QualifiedAssessmentNeedsReason{}}},
      {"estimated without reason",
       Subject::physicalCapacityAccounting,
       S::estimated,
       {},
       E{E::QualifiedAssessmentNeedsReason{}}},
      {"unavailable without reason",
       Subject::optionalMetadata,
       S::unavailable,
       {},
       E{E::QualifiedAssessmentNeedsReason{}}},
      // The state pass runs first, although "unreadable" is illegal for the subject too.
      {"state before subject",
       Subject::optionalMetadata,
       S::partial,
       {R::unreadable, R::metadataDisabled},
       E{E::InvalidReasonState{R::metadataDisabled, S::partial}}},
      {"subject pass",
       Subject::treePathEnumeration,
       S::partial,
       {R::changeHistoryTruncated, R::scanFailed},
       E{E::InvalidReasonSubject{R::changeHistoryTruncated, Subject::treePathEnumeration}}},
      {"first offender by raw value",
       Subject::physicalCapacityAccounting,
       S::estimated,
       {R::apfsSharedExtentUncertainty, R::capacityUnavailable},
       E{E::InvalidReasonState{R::capacityUnavailable, S::estimated}}},
      {"reclaim unknown is unavailable only",
       Subject::reclaimEstimate,
       S::partial,
       {R::reclaimEstimateUnknown},
       E{E::InvalidReasonState{R::reclaimEstimateUnknown, S::partial}}},
  };
  for (const Case& c : cases) {
    // Calls the factory directly, since the assessment helper hands back a finished value and
    // cannot show an error.
    auto made = CompletenessAssessment::make(binding(), c.subject, c.state, c.reasons);
    ASSERT_FALSE(made.has_value()) << c.name;
    EXPECT_EQ(made.error(), c.expected) << c.name << ": " << made.error().message();
  }
}

TEST(CompletenessAssessmentTest, LegalCombinationsFollowTheTables) {
  for (Subject subject : allCases<Subject>()) {
    // Complete without reasons is the one combination that is legal for all subjects.
    EXPECT_TRUE(CompletenessAssessment::make(binding(), subject, S::complete, {}).has_value());
  }
  for (S state : {S::partial, S::unavailable}) {
    EXPECT_TRUE(CompletenessAssessment::make(binding(), Subject::optionalMetadata, state, {R::metadataUnavailable}));
  }
  // Every reason allows at least one qualified state and qualifies at least one subject.
  for (R reason : allCases<R>()) {
    // A reason with no allowed state, or one that no subject accepts, could never appear in a
    // valid assessment. These loops catch a new enumerator that was left out of either table.
    EXPECT_FALSE(allowedStates(reason).empty()) << rawValue(reason);
    // Complete must stay out of the table, because a complete assessment has no reasons.
    EXPECT_FALSE(allowsState(reason, S::complete)) << rawValue(reason);
    const bool qualifiesSome =
        std::ranges::any_of(allCases<Subject>(), [reason](Subject s) { return allowsReason(s, reason); });
    EXPECT_TRUE(qualifiesSome) << rawValue(reason);
  }
  // Compares the whole set, so a reason added to this subject fails here just as a removed one
  // does.
  EXPECT_EQ(allowedReasons(Subject::indexedAllocatedBytes),
            (std::set<R>{R::capacityUnavailable, R::subtreeScope, R::enumerationIncomplete}));
  EXPECT_EQ(allowedStates(R::metadataUnavailable), (std::set<S>{S::partial, S::unavailable}));
}

TEST(CompletenessAssessmentSetTest, SortsBySubjectAndReportsTheFirstOffender) {
  const auto tree = assessment(Subject::treePathEnumeration, S::complete, {});
  const auto eligibility = assessment(Subject::analysisEligibility, S::complete, {});
  const auto history = assessment(Subject::changeHistory, S::unavailable, {R::watchDisabled});
  // The input order is tree, eligibility, history; the set must return eligibility, history, tree.
  auto set = CompletenessAssessmentSet::make(binding(), {tree, eligibility, history});
  ASSERT_TRUE(set.has_value());
  std::vector<Subject> subjects;
  for (const auto& a : set->assessments()) {
    subjects.push_back(a.subject());
  }
  EXPECT_EQ(subjects,
            (std::vector<Subject>{Subject::analysisEligibility, Subject::changeHistory, Subject::treePathEnumeration}));
  // A set without assessments is valid.
  EXPECT_TRUE(CompletenessAssessmentSet::make(binding(), {}).has_value());

  // The second is bound to another version, the third repeats the first subject: binding wins.
  const auto otherVersion = assessment(Subject::analysisEligibility, S::complete, {}, binding(8));
  auto refused = CompletenessAssessmentSet::make(binding(), {tree, otherVersion, tree});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (E{E::BindingMismatch{binding(), binding(8)}}));

  // The repeated subject is not adjacent to its first use, so comparing neighbours in input order
  // would miss it.
  auto duplicate = CompletenessAssessmentSet::make(binding(), {tree, eligibility, tree});
  ASSERT_FALSE(duplicate.has_value());
  EXPECT_EQ(duplicate.error(), (E{E::DuplicateSubject{Subject::treePathEnumeration}}));
}

// An assessment may have several reasons but gets one category, chosen by a fixed priority and not
// by the order of the reasons. The boundary category wins over a failed scan, and scope wins over
// an incomplete enumeration. Without reasons the category is none.
TEST(CompletenessAnalyticsCategoryTest, PicksTheHighestPriorityCategory) {
  using C = CompletenessAnalyticsCategory::ReasonCategory;
  EXPECT_EQ(CompletenessAnalyticsCategory::of(assessment(Subject::treePathEnumeration, S::partial,
                                                         {R::mountBoundary, R::packagePolicy, R::scanFailed})),
            (CompletenessAnalyticsCategory{S::partial, C::boundary}));
  EXPECT_EQ(CompletenessAnalyticsCategory::of(
                assessment(Subject::indexedAllocatedBytes, S::partial, {R::enumerationIncomplete, R::subtreeScope})),
            (CompletenessAnalyticsCategory{S::partial, C::scope}));
  EXPECT_EQ(CompletenessAnalyticsCategory::of(assessment(Subject::changeHistory, S::complete, {})),
            (CompletenessAnalyticsCategory{S::complete, C::none}));
}

}  // namespace
}  // namespace quorrel
