/*
 * Builds made-up Watch diagnostics for the requested state, turns them into a presentation and
 * grabs the popover that shows it as an image.
 */
#include "tools/quorrel-ui-shot/WatchTimingShot.h"

#include <QApplication>

#include "Quorrel/viewer/content/ui/WatchTimingPopover.h"

namespace quorrel {

std::expected<QImage, std::string> renderWatchTimingShot(const ShotRequest& request) {
  WatchVisualizationDiagnostics diagnostics{.samples = {},
                                            .requiredSampleCount = 30,
                                            .visualizationLimitInterval = 1.0 / 60,
                                            .minimumInterval = 2.0,
                                            .adaptiveEnabled = true,
                                            .effectiveInterval = 2.0};
  if (request.state == "measuring") {
    // Fewer samples than required, so the measurement is still under way.
    diagnostics.samples = {0.112, 0.094, 0.131};
    diagnostics.requiredSampleCount = 5;
  } else if (request.state == "measured") {
    for (int sample = 0; sample < 30; ++sample) {
      // The values repeat every nine samples, rising from 0.08 to 0.112: sample 8 gives 0.08 +
      // 0.032, and sample 9 is back at 0.08.
      diagnostics.samples.push_back(0.08 + 0.004 * (sample % 9));
    }
    diagnostics.effectiveInterval = 2.0;
  } else if (!request.state.empty() && request.state != "none") {
    return std::unexpected("the Watch timing's --state is none, measuring or measured, not " + request.state);
  }
  WatchTimingPopover popover(WatchTimingPresentation::make(diagnostics));
  popover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  popover.show();
  // Handles the events that show() queued, so that they are done before the grab.
  QApplication::processEvents();
  return popover.grab().toImage();
}

}  // namespace quorrel
