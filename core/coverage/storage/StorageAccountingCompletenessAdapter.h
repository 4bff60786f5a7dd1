#pragma once

#include <expected>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessBoundEvidence.h"
#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel {

// Qualifies the figures of a storage accounting: the scanned allocation and the volume's capacity
// accounting, plus the two subjects an accounting cannot establish. Pure functions over values.
struct StorageAccountingCompletenessAdapter {
  // "indexed_allocated_bytes" under `binding`: unavailable without an allocation, else as the
  // enumeration coverage says (partial for a subtree scan names "subtree_scope"). A scan scope that
  // does not correspond to the binding's is scopeMismatch; evidence of another binding is
  // bindingMismatch, in that order.
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> indexedAllocatedBytesAssessment(
      const CompletenessBoundEvidence<StorageAccountingResult>& evidence, const CompletenessBinding& binding);

  // "physical_capacity_accounting" under `binding`, with the same checks: unavailable when the
  // figures contradict each other, lack the total or are indeterminate; estimated while per-file
  // sums may overlap shared blocks; complete otherwise.
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> physicalCapacityAccountingAssessment(
      const CompletenessBoundEvidence<StorageAccountingResult>& evidence, const CompletenessBinding& binding);

  // Unavailable, "reclaim_estimate_unknown".
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> reclaimEstimateAssessment(
      const CompletenessBinding& binding);

  // Unavailable, "snapshot_attribution_unknown".
  static std::expected<CompletenessAssessment, CompletenessAssessmentError> snapshotAttributionAssessment(
      const CompletenessBinding& binding);

  // Whole volume corresponds to whole root and subtree to subtree; anything else (an unknown scan
  // scope, a bounded-filter binding) is scopeMismatch(corresponding scope or whole root, `scope`).
  static std::expected<void, CompletenessAssessmentError> validateScope(StorageAccountingScanScope scanScope,
                                                                        CompletenessScope scope);

  static std::expected<CompletenessAssessment, CompletenessAssessmentError> unavailableAssessment(
      const CompletenessBinding& binding, CompletenessSubject subject, CompletenessReason reason);
};

}  // namespace quorrel
