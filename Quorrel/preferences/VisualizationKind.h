#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a viewer window's content shows. There is no icicle kind: the viewer never selects it.
enum class VisualizationKind { treemap, sunburst, leaderboard, columns, heatmap, growth };

template <>
struct RawValueNames<VisualizationKind> {
  static constexpr std::array<std::string_view, 6> names{"treemap", "sunburst", "leaderboard",
                                                         "columns", "heatmap",  "growth"};
};

}  // namespace quorrel
