#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why no reclaim figure can be given: the scan has no allocation for the item, the capacity was
// not sampled around the action, or a sample could not be read.
enum class ReclaimEstimateUnknownReason { scanAllocationUnavailable, capacityNotObserved, capacitySampleUnavailable };

template <>
struct RawValueNames<ReclaimEstimateUnknownReason> {
  static constexpr std::array<std::string_view, 3> names{"scan_allocation_unavailable", "capacity_not_observed",
                                                          "capacity_sample_unavailable"};
};

}  // namespace quorrel
