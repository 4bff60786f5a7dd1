#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace quorrel {

// The viewer's six visualisations by their wire names: what settings store, what the app's
// command-line service and the `quorrel` tool accept, in the picker's order. One table, so that
// the three never disagree about which names exist.
struct QuorrelCLIVisualizationKinds {
  static constexpr std::array<std::string_view, 6> rawValues{"treemap", "sunburst", "leaderboard",
                                                             "columns", "heatmap",  "growth"};
  static constexpr std::string_view serviceRefusalCode = "invalid_visualization";
  static constexpr std::string_view serviceRefusalMessage =
      "viewerVisualization must be treemap, sunburst, leaderboard, columns, heatmap, or growth";
  static constexpr std::string_view toolRefusalMessage =
      "viewer diagnostics --visualization must be treemap, sunburst, leaderboard, columns, heatmap, or growth";

  // Exact and case-sensitive: "Treemap", "largest-files" and " treemap" are not names.
  static constexpr bool isKnown(std::string_view name) { return std::ranges::find(rawValues, name) != rawValues.end(); }
};

}  // namespace quorrel
