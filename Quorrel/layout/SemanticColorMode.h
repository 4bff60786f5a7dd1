#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The property of an item that the visualisations colour it by.
enum class SemanticColorMode { fileKind, topFolder, hierarchyDepth, modifiedAge, growthDelta, recentWatchActivity };

template <>
struct RawValueNames<SemanticColorMode> {
  static constexpr std::array<std::string_view, 6> names{"fileKind",    "topFolder",   "hierarchyDepth",
                                                         "modifiedAge", "growthDelta", "recentWatchActivity"};
};

}  // namespace quorrel
