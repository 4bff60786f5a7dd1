#pragma once

#include <cstdint>
#include <optional>

#include "core/analysis/duplicates/records/DuplicateAnalysisResult.h"

namespace quorrel {

// A result's physical storage in six figures: what deleting the extra copies of the groups
// measured from extent maps would free and what those copies already share, and at most how much
// the unmeasured groups hold. Computed on demand, never stored.
struct DuplicatePhysicalReclaimSummary {
  std::int64_t measuredGroupCount = 0;
  std::int64_t distinctDuplicateBytes = 0;  // freeable
  std::int64_t sharedBytesWithinGroup = 0;
  std::int64_t unmeasuredGroupCount = 0;
  std::int64_t unmeasuredAllocatedBytesUpperBound = 0;
  // A sum stopped at Int64's largest value, or a group's own upper bound overflowed.
  bool isSaturated = false;

  // Negative byte figures are skipped, not subtracted. All zero without a result.
  static DuplicatePhysicalReclaimSummary of(const std::optional<DuplicateAnalysisResult>& result);

  friend bool operator==(const DuplicatePhysicalReclaimSummary&, const DuplicatePhysicalReclaimSummary&) = default;
};

}  // namespace quorrel
