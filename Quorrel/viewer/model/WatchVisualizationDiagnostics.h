#pragma once

#include <cstdint>
#include <vector>

namespace quorrel {

// How a viewer paces live Watch updates after its scan, as its status line and the command line
// show it. Durations in seconds.
struct WatchVisualizationDiagnostics {
  std::vector<double> samples;  // the last redraw durations used, oldest first, negatives as 0
  std::int64_t requiredSampleCount = 1;
  double visualizationLimitInterval = 0;  // the flush interval
  double minimumInterval = 0;
  bool adaptiveEnabled = true;
  double effectiveInterval = 0;

  friend bool operator==(const WatchVisualizationDiagnostics&, const WatchVisualizationDiagnostics&) = default;
};

}  // namespace quorrel
