#pragma once

#include <expected>

#include "core/coverage/CompletenessAccessState.h"
#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessCloudPlaceholderEvidence.h"
#include "core/coverage/CompletenessFilterMembership.h"
#include "core/coverage/CompletenessPackageTraversalPolicy.h"

namespace quorrel {

// Qualifies which items an analysis could consider.
struct AnalysisEligibilityCompletenessAdapter {
  // "analysis_eligibility" under `binding`: unavailable when authorisation was lost or cloud
  // placeholders are offline or unknown; else partial with the package policy, bounded filter and
  // subtree reasons that apply, complete with none. A filter membership that contradicts the
  // binding's scope is filterScopeMismatch, tested first.
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> assessment(
      const CompletenessBinding& binding, CompletenessAccessState accessState,
      CompletenessCloudPlaceholderEvidence cloudPlaceholderEvidence,
      CompletenessPackageTraversalPolicy packageTraversalPolicy, CompletenessFilterMembership filterMembership);
};

}  // namespace quorrel
