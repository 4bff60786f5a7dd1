#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "Quorrel/preferences/VisualizationKind.h"

namespace quorrel {

// Which visualisation not on screen an idle viewer prepares next: the kinds take turns, from
// where the last choice left off, skipping the one shown and those already warm for the tree.
struct VisualizationWarmupPolicy {
  std::size_t cursor = 0;  // where the next search starts in the order

  // Treemap, sunburst and largest files; the heat map when enabled, Growth once the scan is
  // complete. The column view lays itself out on screen and is never warmed.
  static std::vector<VisualizationKind> order(bool heatmapEnabled, bool scanComplete);

  // The next kind of `order` to warm, or none when every other kind is warm. Only a caller that
  // `takes` the choice moves the cursor; one that only asks whether there is work leaves it.
  std::optional<VisualizationKind> next(const std::vector<VisualizationKind>& order, VisualizationKind active,
                                        const std::function<bool(VisualizationKind)>& isWarm, bool take);
};

}  // namespace quorrel
