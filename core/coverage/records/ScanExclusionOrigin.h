#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where an exclusion rule comes from: the system's own rules or the user's patterns.
enum class ScanExclusionOrigin { builtIn, custom };

template <>
struct RawValueNames<ScanExclusionOrigin> {
  static constexpr std::array<std::string_view, 2> names{"built_in", "custom"};
};

}  // namespace quorrel
