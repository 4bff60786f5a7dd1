/*
 * Turns a storage accounting, or the lack of one, into completeness assessments that carry one
 * state and the reason for it. The two assessments that take evidence first run the shared
 * validation, then read the result from the strongest objection down, so the first matching case
 * decides the reason. Evidence that belongs to another scope or binding comes back as an error,
 * whereas a missing or contradictory figure is still a successful assessment whose state is
 * unavailable. The reclaim and snapshot assessments take no evidence and depend on the binding
 * alone. Every assessment is finally built by CompletenessAssessment::make.
 */
#include "core/coverage/storage/StorageAccountingCompletenessAdapter.h"

#include <optional>

namespace quorrel {
namespace {

using AssessmentResult = std::expected<CompletenessAssessment, CompletenessAssessmentError>;

// An unknown scan scope maps to an empty optional, which the caller relies on to make every
// comparison with a real scope fail.
std::optional<CompletenessScope> correspondingScope(StorageAccountingScanScope scanScope) {
  switch (scanScope) {
    case StorageAccountingScanScope::wholeVolume:
      return CompletenessScope::wholeRoot;
    case StorageAccountingScanScope::subtree:
      return CompletenessScope::subtree;
    case StorageAccountingScanScope::unknown:
      break;
  }
  return std::nullopt;
}

// The scope is compared before the binding, so evidence that is wrong in both respects reports the
// scope mismatch.
std::expected<void, CompletenessAssessmentError> validateEvidence(
    const CompletenessBoundEvidence<StorageAccountingResult>& evidence, const CompletenessBinding& binding) {
  if (auto scope = StorageAccountingCompletenessAdapter::validateScope(evidence.value.scanScope, binding.scope);
      !scope) {
    return scope;
  }
  return evidence.binding.validateMatches(binding);
}

// Shared by every assessment that has something to explain; the complete ones call make directly
// with an empty reason list.
AssessmentResult qualified(const CompletenessBinding& binding, CompletenessSubject subject, CompletenessState state,
                 CompletenessReason reason) {
  return CompletenessAssessment::make(binding, subject, state, {reason});
}

}  // namespace

std::expected<void, CompletenessAssessmentError> StorageAccountingCompletenessAdapter::validateScope(
    StorageAccountingScanScope scanScope, CompletenessScope scope) {
  const std::optional<CompletenessScope> expected = correspondingScope(scanScope);
  // An empty optional never equals a value, so an unknown scan scope is refused for every binding,
  // and wholeRoot against subtree fails in either direction.
  if (expected == scope) {
    return {};
  }
  using Error = CompletenessAssessmentError;
  // The error needs a concrete expected scope, so an unknown scan names wholeRoot: unknown against
  // a subtree binding yields ScopeMismatch{wholeRoot, subtree}.
  return std::unexpected(Error{Error::ScopeMismatch{expected.value_or(CompletenessScope::wholeRoot), scope}});
}

AssessmentResult StorageAccountingCompletenessAdapter::indexedAllocatedBytesAssessment(
    const CompletenessBoundEvidence<StorageAccountingResult>& evidence, const CompletenessBinding& binding) {
  if (auto valid = validateEvidence(evidence, binding); !valid) {
    return std::unexpected(valid.error());
  }
  const StorageAccountingResult& result = evidence.value;
  constexpr CompletenessSubject subject = CompletenessSubject::indexedAllocatedBytes;
  // Tests presence, not size: an indexed allocation of 0 bytes is a real figure and goes on to the
  // coverage switch.
  if (!result.indexedAllocatedBytes) {
    return unavailableAssessment(binding, subject, CompletenessReason::capacityUnavailable);
  }
  switch (result.provenance.enumerationCoverage) {
    case StorageEnumerationCoverage::complete:
      return CompletenessAssessment::make(binding, subject, CompletenessState::complete, {});
    case StorageEnumerationCoverage::partial:
      // A subtree scan names its scope as the reason even if it also skipped items, since the
      // scope alone already keeps the coverage from being complete.
      return qualified(binding, subject, CompletenessState::partial,
                       result.scanScope == StorageAccountingScanScope::subtree
                           ? CompletenessReason::subtreeScope
                           : CompletenessReason::enumerationIncomplete);
    case StorageEnumerationCoverage::unavailable:
      break;
  }
  return unavailableAssessment(binding, subject, CompletenessReason::capacityUnavailable);
}

AssessmentResult StorageAccountingCompletenessAdapter::physicalCapacityAccountingAssessment(
    const CompletenessBoundEvidence<StorageAccountingResult>& evidence, const CompletenessBinding& binding) {
  if (auto valid = validateEvidence(evidence, binding); !valid) {
    return std::unexpected(valid.error());
  }
  const StorageAccountingResult& result = evidence.value;
  constexpr CompletenessSubject subject = CompletenessSubject::physicalCapacityAccounting;
  // Has to precede the check for a missing total: contradictory figures may also come without a
  // total, and they would then be reported as merely unavailable.
  if (result.consistency == StorageAccountingConsistency::inconsistent) {
    return unavailableAssessment(binding, subject, CompletenessReason::capacityInconsistent);
  }
  if (!result.totalCapacityBytes || result.consistency == StorageAccountingConsistency::indeterminate) {
    return unavailableAssessment(binding, subject, CompletenessReason::capacityUnavailable);
  }
  // Reached only with a total and consistent figures, so the doubt left here is about attribution
  // and lowers the state to estimated instead of unavailable.
  if (result.provenance.physicalAttribution == StoragePhysicalAttribution::mayContainSharedExtentOverlap) {
    return qualified(binding, subject, CompletenessState::estimated, CompletenessReason::apfsSharedExtentUncertainty);
  }
  return CompletenessAssessment::make(binding, subject, CompletenessState::complete, {});
}

AssessmentResult StorageAccountingCompletenessAdapter::reclaimEstimateAssessment(const CompletenessBinding& binding) {
  return unavailableAssessment(binding, CompletenessSubject::reclaimEstimate,
                               CompletenessReason::reclaimEstimateUnknown);
}

AssessmentResult StorageAccountingCompletenessAdapter::snapshotAttributionAssessment(const CompletenessBinding& binding) {
  return unavailableAssessment(binding, CompletenessSubject::snapshotAttribution,
                               CompletenessReason::snapshotAttributionUnknown);
}

AssessmentResult StorageAccountingCompletenessAdapter::unavailableAssessment(const CompletenessBinding& binding,
                                                                   CompletenessSubject subject,
                                                                   CompletenessReason reason) {
  return qualified(binding, subject, CompletenessState::unavailable, reason);
}

}  // namespace quorrel
