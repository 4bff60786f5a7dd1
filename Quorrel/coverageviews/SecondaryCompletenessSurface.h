#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The places outside the main visualisation that carry a completeness chip. File kinds and
// storage accounting are modelled though no view asks for them yet.
enum class SecondaryCompletenessSurface {
  fileKinds,
  ageSize,
  duplicates,
  search,
  storage,
  inspector,
  changes,
  coverage
};

template <>
struct RawValueNames<SecondaryCompletenessSurface> {
  static constexpr std::array<std::string_view, 8> names{"file-kinds", "age-size",  "duplicates", "search",
                                                         "storage",    "inspector", "changes",    "coverage"};
};

std::string_view secondarySurfaceTitle(SecondaryCompletenessSurface surface);

}  // namespace quorrel
