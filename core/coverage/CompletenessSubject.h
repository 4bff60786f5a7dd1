/*
 * Names the kinds of figure an assessment can qualify and declares which reasons fit them. A
 * subject's value selects its mask in CompletenessSubject.cpp, so a new subject needs a name here
 * and a mask there, both at its own position.
 */
#pragma once

#include <set>

#include "core/coverage/CompletenessReason.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What kind of figure an assessment qualifies.
enum class CompletenessSubject {
  treePathEnumeration,
  indexedAllocatedBytes,
  physicalCapacityAccounting,
  optionalMetadata,
  analysisEligibility,
  reclaimEstimate,
  snapshotAttribution,
  baselineComparability,
  contentVerification,
  changeHistory,
};

template <>
struct RawValueNames<CompletenessSubject> {
  static constexpr std::array<std::string_view, 10> names{
      "tree_path_enumeration", "indexed_allocated_bytes", "physical_capacity_accounting", "optional_metadata",
      "analysis_eligibility",  "reclaim_estimate",        "snapshot_attribution",         "baseline_comparability",
      "content_verification",  "change_history",
  };
};

// The reasons that may qualify an assessment of this subject.
std::set<CompletenessReason> allowedReasons(CompletenessSubject subject);
// A reason can belong to several subjects: watchDegraded fits both treePathEnumeration and
// changeHistory.
bool allowsReason(CompletenessSubject subject, CompletenessReason reason) noexcept;

}  // namespace quorrel
