#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/viewer/content/RedrawDurationText.h"
#include "Quorrel/viewer/model/WatchVisualizationDiagnostics.h"

namespace quorrel {

// The mean of the samples; none without samples.
std::optional<double> meanSampleDuration(const WatchVisualizationDiagnostics& diagnostics);

// The texts of the Watch timing item in the status line and of the details it opens.
struct WatchTimingPresentation {
  static constexpr std::string_view help = "Watch Timing — show redraw samples and the calculated interval";
  static constexpr std::string_view accessibleName = "Show Watch redraw timing details";
  static constexpr std::string_view title = "Watch redraw timing";
  static constexpr std::string_view samplesTitle = "Most recent redraws";
  static constexpr std::string_view noSamples = "No post-scan redraws have completed yet.";

  std::string itemText;     // "Watch 0/30", "Watch 154 ms avg"
  std::string sampleCount;  // "3/30"
  std::vector<std::pair<std::string, std::string>> grid;  // label, value
  std::optional<std::string> pendingSamplesNote;          // while adaptive pacing waits for samples
  std::vector<std::pair<std::string, std::string>> samples;  // newest first: "Latest", "154 ms"

  static WatchTimingPresentation make(const WatchVisualizationDiagnostics& diagnostics);
};

}  // namespace quorrel
