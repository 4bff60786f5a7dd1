/*
 * Lists the visualisation kinds to warm and picks the next one round robin, from a cursor that
 * outlives the call.
 */
#include "Quorrel/viewer/model/VisualizationWarmupPolicy.h"

#include <algorithm>

namespace quorrel {

std::vector<VisualizationKind> VisualizationWarmupPolicy::order(bool heatmapEnabled, bool scanComplete) {
  std::vector<VisualizationKind> kinds{VisualizationKind::treemap, VisualizationKind::sunburst,
                                       VisualizationKind::leaderboard};
  if (heatmapEnabled) {
    kinds.push_back(VisualizationKind::heatmap);
  }
  if (scanComplete) {
    kinds.push_back(VisualizationKind::growth);
  }
  return kinds;
}

std::optional<VisualizationKind> VisualizationWarmupPolicy::next(const std::vector<VisualizationKind>& order,
                                                                 VisualizationKind active,
                                                                 const std::function<bool(VisualizationKind)>& isWarm,
                                                                 bool take) {
  const std::size_t count = order.size();
  // Also true for an empty order, so this guards both the modulo by zero and the skipping loop,
  // which would not end if each kind were the active one.
  if (std::ranges::all_of(order, [active](VisualizationKind kind) { return kind == active; })) {
    return std::nullopt;
  }
  // The order can be shorter than when the cursor was stored: cursor 4 with three kinds starts at
  // 1.
  std::size_t position = cursor % count;
  for (std::size_t attempt = 0; attempt < count; ++attempt) {
    while (order[position] == active) {
      position = (position + 1) % count;
    }
    const VisualizationKind kind = order[position];
    position = (position + 1) % count;
    if (!isWarm(kind)) {
      if (take) {
        // With treemap active, cursor 0 and sunburst cold, sunburst is taken and the cursor
        // becomes 2.
        cursor = position;
      }
      return kind;
    }
  }
  return std::nullopt;
}

}  // namespace quorrel
