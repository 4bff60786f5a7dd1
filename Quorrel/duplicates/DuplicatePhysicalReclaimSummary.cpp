/*
 * Adds the groups' byte figures into one summary, split by whether a group carries a
 * physicalAllocation. The sums share one saturation flag, which is raised but never lowered.
 */
#include "Quorrel/duplicates/DuplicatePhysicalReclaimSummary.h"

namespace quorrel {
namespace {

void addSaturatingReclaimBytes(std::int64_t& sum, std::int64_t bytes, bool& saturated) {
  if (bytes < 0) {
    return;
  }
  // The builtin stores the wrapped result even when it reports overflow, so the sum must be
  // replaced at once.
  if (__builtin_add_overflow(sum, bytes, &sum)) {
    sum = INT64_MAX;
    saturated = true;
  } else if (sum == INT64_MAX) {
    // A sum that lands exactly on INT64_MAX is flagged too, since it can't be told from a capped
    // one.
    saturated = true;
  }
}

}  // namespace

DuplicatePhysicalReclaimSummary DuplicatePhysicalReclaimSummary::of(
    const std::optional<DuplicateAnalysisResult>& result) {
  DuplicatePhysicalReclaimSummary summary;
  if (!result) {
    return summary;
  }
  for (const VerifiedDuplicateGroup& group : result->groups) {
    summary.isSaturated = summary.isSaturated || group.allocatedByteUpperBoundOverflowed;
    if (!group.physicalAllocation) {
      ++summary.unmeasuredGroupCount;
      addSaturatingReclaimBytes(summary.unmeasuredAllocatedBytesUpperBound, group.allocatedBytesUpperBound,
                                summary.isSaturated);
      continue;
    }
    ++summary.measuredGroupCount;
    addSaturatingReclaimBytes(summary.distinctDuplicateBytes, group.physicalAllocation->distinctDuplicateBytes,
                              summary.isSaturated);
    addSaturatingReclaimBytes(summary.sharedBytesWithinGroup, group.physicalAllocation->sharedBytesWithinGroup,
                              summary.isSaturated);
  }
  return summary;
}

}  // namespace quorrel
