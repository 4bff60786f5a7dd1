/*
 * Computes layout sizes and display choices from the arguments alone, with no state kept.
 */
#include "Quorrel/viewer/content/ViewerRootLayout.h"

#include <algorithm>

namespace quorrel {

ViewerRootLayout::SplitHeights ViewerRootLayout::splitHeights(double availableHeight) {
  const double height = std::max(availableHeight, 0.0);
  // A height of 800 gives pane 240, list 206 and row 560. At 400 the pane rises from 120 to 190
  // and the row from 210 to 280, so together they exceed the height.
  const double pane = std::min(std::max(0.3 * height, 190.0), 300.0);
  return {.pane = pane, .list = pane - paneChromeHeight, .row = std::max(height - pane, minimumRowHeight)};
}

bool ViewerRootLayout::isInteractive(ViewerScanState state, const std::optional<std::string>& volumeUnavailableReason) {
  return state != ViewerScanState::aborted && !volumeUnavailableReason;
}

std::optional<VisualizationKind> ViewerRootLayout::heatmapFallback(VisualizationKind active, bool heatmapEnabled) {
  if (active == VisualizationKind::heatmap && !heatmapEnabled) {
    return VisualizationKind::treemap;
  }
  return std::nullopt;
}

}  // namespace quorrel
