/*
 * Turns the counts of a metadata coverage record into one assessment, once the evidence is known
 * to belong to the expected binding. The first matching branch wins, so at most one reason is
 * given.
 */
#include "core/coverage/FilesystemMetadataCompletenessAdapter.h"

#include <set>

namespace quorrel {

std::expected<CompletenessAssessment, CompletenessAssessmentError> FilesystemMetadataCompletenessAdapter::assessment(
    const CompletenessBoundEvidence<FilesystemMetadataCoverage>& evidence, const CompletenessBinding& expectedBinding) {
  if (auto matches = evidence.binding.validateMatches(expectedBinding); !matches) {
    return std::unexpected(matches.error());
  }
  const FilesystemMetadataCoverage& coverage = evidence.value;
  CompletenessState state = CompletenessState::complete;
  std::set<CompletenessReason> reasons;
  if (coverage.policy.type == FilesystemMetadataCapturePolicy::Type::disabled) {
    state = CompletenessState::unavailable;
    reasons.insert(CompletenessReason::metadataDisabled);
  } else if (coverage.budgetExceededObservationCount >= 1) {
    // With 2 budget-exceeded and 5 unavailable observations, only metadataBudgeted is reported.
    state = CompletenessState::partial;
    reasons.insert(CompletenessReason::metadataBudgeted);
  } else if (coverage.unavailableObservationCount >= 1) {
    state = CompletenessState::partial;
    reasons.insert(CompletenessReason::metadataUnavailable);
  } else if (coverage.observationCount < 1) {
    // Reached with no observations of any of the three counts, where nothing supports even a
    // partial figure.
    state = CompletenessState::unavailable;
    reasons.insert(CompletenessReason::metadataUnavailable);
  }
  // The pairs chosen above all satisfy allowsState, and their reasons satisfy allowsReason for
  // optionalMetadata. A new branch must keep to both tables.
  return CompletenessAssessment::make(expectedBinding, CompletenessSubject::optionalMetadata, state, reasons);
}

}  // namespace quorrel
