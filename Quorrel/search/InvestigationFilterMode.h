#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How a viewer shows the matches of its active search: only them, everything but them, or
// everything with them highlighted.
enum class InvestigationFilterMode { includeMatches, excludeMatches, highlightOnly };

template <>
struct RawValueNames<InvestigationFilterMode> {
  static constexpr std::array<std::string_view, 3> names{"includeMatches", "excludeMatches", "highlightOnly"};
};

}  // namespace quorrel
