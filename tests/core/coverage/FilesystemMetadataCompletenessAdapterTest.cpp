/*
 * Checks how counts of captured and missed metadata become one assessment of state and reasons.
 * The first test feeds evidence whose binding equals the requested one and walks the rules in
 * order of precedence. The second gives evidence from another published version and expects an
 * error instead of an assessment.
 */
#include "core/coverage/FilesystemMetadataCompletenessAdapter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/coverage/CompletenessTestSupport.h"

namespace quorrel {
namespace {

using testing::binding;
using CapturePolicy = FilesystemMetadataCapturePolicy;

TEST(FilesystemMetadataCompletenessAdapterTest, StateAndReasonsFollowTheFirstMatchingRule) {
  struct Case {
    FilesystemMetadataCoverage coverage;
    CompletenessState state;
    std::vector<CompletenessReason> reasons;
  };
  // After the policy come the observed, captured, unavailable, policy-disabled and over-budget
  // counts. Rows with several causes show the precedence: the second has 3 unavailable and 5 over
  // budget, yet reports only the budget. Nothing observed, or a negative count, gives unavailable
  // rather than complete.
  const Case cases[] = {
      {{CapturePolicy::disabled(), 10, 0, 5, 10, 5}, CompletenessState::unavailable, {CompletenessReason::metadataDisabled}},
      {{CapturePolicy::bounded(2), 10, 2, 3, 0, 5}, CompletenessState::partial, {CompletenessReason::metadataBudgeted}},
      {{CapturePolicy::unbounded(), 10, 8, 2, 0, 0}, CompletenessState::partial, {CompletenessReason::metadataUnavailable}},
      {{CapturePolicy::unbounded(), 0, 0, 0, 0, 0}, CompletenessState::unavailable, {CompletenessReason::metadataUnavailable}},
      {{CapturePolicy::unbounded(), -1, 0, -4, 0, -2}, CompletenessState::unavailable, {CompletenessReason::metadataUnavailable}},
      {{CapturePolicy::unbounded(), 10, 10, 0, 0, 0}, CompletenessState::complete, {}},
  };
  for (const Case& item : cases) {
    const auto assessment =
        FilesystemMetadataCompletenessAdapter::assessment({binding(7), item.coverage}, binding(7));
    ASSERT_TRUE(assessment.has_value()) << assessment.error().message();
    EXPECT_EQ(assessment->subject(), CompletenessSubject::optionalMetadata);
    EXPECT_EQ(assessment->state(), item.state);
    EXPECT_EQ(assessment->reasons(), item.reasons);
    EXPECT_EQ(assessment->binding(), binding(7));
  }
}

TEST(FilesystemMetadataCompletenessAdapterTest, EvidenceOfAnotherPublicationIsRefused) {
  const auto refused = FilesystemMetadataCompletenessAdapter::assessment(
      {binding(6), {CapturePolicy::unbounded(), 1, 1, 0, 0, 0}}, binding(7));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code(), CompletenessAssessmentErrorCode::bindingMismatch);
  // The mismatch holds the requested binding first and the evidence's binding second.
  EXPECT_EQ(refused.error(), (CompletenessAssessmentError{CompletenessAssessmentError::BindingMismatch{binding(7), binding(6)}}));
}

}  // namespace
}  // namespace quorrel
