#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether an unreadable item is a denial the system always imposes on such a place (not a gap
// the user can fix) or anything else.
enum class ScanUnreadableClassification { expectedSystemRestriction, other };

template <>
struct RawValueNames<ScanUnreadableClassification> {
  static constexpr std::array<std::string_view, 2> names{"expected_system_restriction", "other"};
};

}  // namespace quorrel
