/*
 * Supplies the sentence that reclaimRuleViolation joins to the error's raw name.
 */
#include "core/coverage/reclaim/ReclaimEstimateValidationError.h"

namespace quorrel {

std::string message(ReclaimEstimateValidationError error) {
  switch (error) {
    case ReclaimEstimateValidationError::negativeAllocatedBytes:
      return "The allocated byte count of a reclaim estimate is negative.";
    case ReclaimEstimateValidationError::negativeAvailableCapacity:
      return "An available capacity of a reclaim estimate is negative.";
  }
  // Reached only by a value that matches no enumerator; the text is then empty.
  return {};
}

}  // namespace quorrel
