#pragma once

#include <optional>
#include <string>

#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/viewer/model/ViewerScanState.h"

namespace quorrel {

// The viewer's layout rules that do not need a widget: the split between the visualisation row
// and the file browser pane below it, when the content is live, and which kind is really shown.
struct ViewerRootLayout {
  static constexpr double statusBarHeight = 36;
  static constexpr double minimumRowHeight = 280;
  static constexpr double minimumListHeight = 156;
  // The browser pane's chrome above and below its list (path bar and selection bar).
  static constexpr double paneChromeHeight = 34;
  static constexpr double dimmedOpacity = 0.55;

  struct SplitHeights {
    double pane = 0;  // the browser pane at first layout
    double list = 0;  // its list: the pane without its chrome
    double row = 0;   // the visualisation row's ideal height
    friend bool operator==(const SplitHeights&, const SplitHeights&) = default;
  };

  // For the height H the split area has: the pane takes 30 % of it, but never less than 190 nor
  // more than 300 points; the row the rest, never less than 280.
  static SplitHeights splitHeights(double availableHeight);

  // Aborted scans and unavailable volumes leave their data on screen, dimmed and not clickable.
  static bool isInteractive(ViewerScanState state, const std::optional<std::string>& volumeUnavailableReason);

  // The kind to switch to when `active` may not be shown: the heat map without its experiment.
  static std::optional<VisualizationKind> heatmapFallback(VisualizationKind active, bool heatmapEnabled);
};

}  // namespace quorrel
