/*
 * Grades how completely an analysis could consider the items of a scope. Checks run from strongest
 * to weakest: contradictory arguments give an error, a blocking condition gives unavailable with a
 * single reason, and only then are the limiting reasons gathered to decide between partial and
 * complete.
 */
#include "core/coverage/AnalysisEligibilityCompletenessAdapter.h"

#include <set>

namespace quorrel {

std::expected<CompletenessAssessment, CompletenessAssessmentError> AnalysisEligibilityCompletenessAdapter::assessment(
    const CompletenessBinding& binding, CompletenessAccessState accessState,
    CompletenessCloudPlaceholderEvidence cloudPlaceholderEvidence,
    CompletenessPackageTraversalPolicy packageTraversalPolicy, CompletenessFilterMembership filterMembership) {
  using Error = CompletenessAssessmentError;
  const bool filteredScope = binding.scope == CompletenessScope::boundedFilter;
  const bool filteredMembership = filterMembership == CompletenessFilterMembership::boundedFilter;
  // Both sides must say bounded filter or neither. A boundedFilter scope with any other membership
  // is an error, and so is the reverse.
  if (filteredScope != filteredMembership) {
    return std::unexpected(Error{Error::FilterScopeMismatch{binding.scope, filterMembership}});
  }
  const auto unavailable = [&binding](CompletenessReason reason) {
    return CompletenessAssessment::make(binding, CompletenessSubject::analysisEligibility,
                                        CompletenessState::unavailable, {reason});
  };
  // The first blocking condition wins. With authorisation lost and placeholders offline, only
  // authorizationLost is reported.
  if (accessState == CompletenessAccessState::authorizationLost) {
    return unavailable(CompletenessReason::authorizationLost);
  }
  if (cloudPlaceholderEvidence == CompletenessCloudPlaceholderEvidence::offlineWithoutHydration) {
    return unavailable(CompletenessReason::cloudResidencyOffline);
  }
  if (cloudPlaceholderEvidence == CompletenessCloudPlaceholderEvidence::unknownWithoutHydration) {
    return unavailable(CompletenessReason::cloudResidencyUnknown);
  }

  std::set<CompletenessReason> reasons;
  // Tested by inequality, so any policy other than this one makes the result partial.
  if (packageTraversalPolicy != CompletenessPackageTraversalPolicy::descendAndAccountExactlyOnce) {
    reasons.insert(CompletenessReason::packagePolicy);
  }
  if (filteredMembership) {
    reasons.insert(CompletenessReason::boundedFilterMembership);
  }
  // Cannot join the filter reason, because that one requires the boundedFilter scope. A subtree
  // with another package policy gives partial with two reasons, packagePolicy and subtreeScope.
  if (binding.scope == CompletenessScope::subtree) {
    reasons.insert(CompletenessReason::subtreeScope);
  }
  const CompletenessState state = reasons.empty() ? CompletenessState::complete : CompletenessState::partial;
  return CompletenessAssessment::make(binding, CompletenessSubject::analysisEligibility, state, reasons);
}

}  // namespace quorrel
