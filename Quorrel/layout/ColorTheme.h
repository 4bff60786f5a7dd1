#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The colour themes of the file-kind palette; `custom` takes its colours from the user's own
// palette (CustomColorTheme).
enum class ColorTheme {
  classic, forest, beach, bold, autumn, pride, casino, earth, undersea,
  sapphire, aurora, magma, sunset, sakura, synthwave, graphite, custom,
};

template <>
struct RawValueNames<ColorTheme> {
  static constexpr std::array<std::string_view, 17> names{
      "classic", "forest", "beach",  "bold",   "autumn", "pride",     "casino",   "earth",  "undersea",
      "sapphire", "aurora", "magma", "sunset", "sakura", "synthwave", "graphite", "custom"};
};

}  // namespace quorrel
