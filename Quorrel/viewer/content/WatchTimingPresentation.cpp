/*
 * Formats one set of redraw diagnostics as ready-to-show text: a short status item, a grid of
 * label and value pairs, and a list of samples. The mean is worked out first, and its absence
 * selects the wording used before the first sample arrives.
 */
#include "Quorrel/viewer/content/WatchTimingPresentation.h"
#include "platform/text/CountedNoun.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace quorrel {

std::optional<double> meanSampleDuration(const WatchVisualizationDiagnostics& diagnostics) {
  if (diagnostics.samples.empty()) {
    return std::nullopt;
  }
  // The 0.0 start value makes the sum a double, and the early return above keeps an empty list
  // from dividing by zero.
  return std::accumulate(diagnostics.samples.begin(), diagnostics.samples.end(), 0.0) /
         static_cast<double>(diagnostics.samples.size());
}

WatchTimingPresentation WatchTimingPresentation::make(const WatchVisualizationDiagnostics& diagnostics) {
  const std::optional<double> mean = meanSampleDuration(diagnostics);
  const auto sampleCount = static_cast<std::int64_t>(diagnostics.samples.size());
  WatchTimingPresentation made;
  made.itemText = mean ? "Watch " + redrawDurationText(*mean) + " avg"
                       : "Watch 0/" + std::to_string(diagnostics.requiredSampleCount);
  made.sampleCount = std::to_string(sampleCount) + "/" + std::to_string(diagnostics.requiredSampleCount);
  made.grid = {
      {"Measured average", mean ? redrawDurationText(*mean) : "Not measured yet"},
      {"Visualization limit", redrawDurationText(diagnostics.visualizationLimitInterval)},
      {"Watch minimum", redrawDurationText(diagnostics.minimumInterval)},
      {"Effective interval", redrawDurationText(diagnostics.effectiveInterval)},
      {"Adaptive slowdown", diagnostics.adaptiveEnabled ? "On" : "Off"},
  };
  // The note needs adaptive pacing as well as a shortfall: with 30 required, 29 samples show it
  // and 30 do not.
  if (diagnostics.adaptiveEnabled && sampleCount < diagnostics.requiredSampleCount) {
    made.pendingSamplesNote = "The effective interval uses the slower of the visualization limit and Watch minimum until all " +
                              countedNoun(diagnostics.requiredSampleCount, "sample is", "samples are") +
                              " available.";
  }
  // Walks the samples backwards: with three of them, index 0 reads samples[2] as "Latest" and
  // index 2 reads samples[0] as "2 earlier".
  for (std::size_t index = 0; index < diagnostics.samples.size(); ++index) {
    const double sample = diagnostics.samples[diagnostics.samples.size() - 1 - index];
    made.samples.emplace_back(index == 0 ? "Latest" : std::to_string(index) + " earlier", redrawDurationText(sample));
  }
  return made;
}

}  // namespace quorrel
