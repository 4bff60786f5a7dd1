#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The orders of the duplicates window's group list, in its sort menu's order. Never stored.
enum class DuplicateGroupOrdering { reclaimBytes, copyCount, objectSize };

template <>
struct RawValueNames<DuplicateGroupOrdering> {
  static constexpr std::array<std::string_view, 3> names{"reclaimBytes", "copyCount", "objectSize"};
};

std::string_view menuTitle(DuplicateGroupOrdering ordering);

// The groups in the ordering, the groups themselves untouched: larger keys first, equal keys by
// id. Measured groups count by what they free, unmeasured ones by their upper bound, on one scale.
std::vector<const VerifiedDuplicateGroup*> sortedDuplicateGroups(std::span<const VerifiedDuplicateGroup> groups,
                                                                 DuplicateGroupOrdering ordering);

}  // namespace quorrel
