#include "Quorrel/coverageviews/ScanLifecycleAssessments.h"

namespace quorrel {
namespace {

// The assessment, or nothing when the state and reasons break the assessment rules.
std::optional<CompletenessAssessment> assessmentIfValid(const CompletenessBinding& binding,
                                                        CompletenessSubject subject, CompletenessState state,
                                                        const std::set<CompletenessReason>& reasons) {
  auto assessment = CompletenessAssessment::make(binding, subject, state, reasons);
  return assessment ? std::optional(std::move(*assessment)) : std::nullopt;
}

}  // namespace

std::optional<CompletenessAssessment> scanLifecycleTreePathAssessment(const CompletenessBinding& binding,
                                                                      CompletenessScanLifecycle lifecycle) {
  CompletenessReason reason = CompletenessReason::scanInProgress;
  switch (lifecycle) {
    case CompletenessScanLifecycle::complete: return std::nullopt;
    case CompletenessScanLifecycle::inProgress: reason = CompletenessReason::scanInProgress; break;
    case CompletenessScanLifecycle::aborted: reason = CompletenessReason::scanAborted; break;
    case CompletenessScanLifecycle::failed: reason = CompletenessReason::scanFailed; break;
  }
  return assessmentIfValid(binding, CompletenessSubject::treePathEnumeration, CompletenessState::partial, {reason});
}

std::optional<CompletenessAssessment> indexedAllocatedBytesAssessment(
    const CompletenessBinding& binding, const std::optional<CompletenessAssessment>& treePathAssessment) {
  if (!treePathAssessment) {
    return std::nullopt;
  }
  if (treePathAssessment->state() == CompletenessState::complete) {
    return assessmentIfValid(binding, CompletenessSubject::indexedAllocatedBytes, CompletenessState::complete, {});
  }
  return assessmentIfValid(binding, CompletenessSubject::indexedAllocatedBytes, CompletenessState::partial,
                           {CompletenessReason::enumerationIncomplete});
}

}  // namespace quorrel
