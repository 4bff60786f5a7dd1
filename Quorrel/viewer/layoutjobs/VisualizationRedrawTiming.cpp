/*
 * Uses the start time as a redraw's token: begin stamps the fields and returns it, and finish
 * gives the seconds since then and clears what still carries it.
 */
#include "Quorrel/viewer/layoutjobs/VisualizationRedrawTiming.h"

#include <algorithm>
#include <chrono>

namespace quorrel {

VisualizationRedrawTiming::VisualizationRedrawTiming(ObjectWillChange& owner, const Clock& clock)
    : visualizationRedrawStartedAt(owner, std::nullopt),
      visualizationRedrawKind(owner, std::nullopt),
      userActionRedrawStartedAt(owner, std::nullopt),
      userActionRedrawKind(owner, std::nullopt),
      clock_(clock) {}

VisualizationRedrawTiming::TimePoint VisualizationRedrawTiming::begin(VisualizationKind kind, bool userAction) {
  const TimePoint now = clock_.now();
  visualizationRedrawStartedAt = now;
  visualizationRedrawKind = kind;
  if (userAction) {
    userActionRedrawStartedAt = now;
    userActionRedrawKind = kind;
  }
  return now;
}

double VisualizationRedrawTiming::finish(TimePoint startedAt) {
  const double seconds = std::max(0.0, std::chrono::duration<double>(clock_.now() - startedAt).count());
  // The two pairs are compared separately. If a redraw begun at 5.0 replaced one begun at 3.0,
  // finishing the 3.0 one leaves the newer time and kind in place.
  if (*visualizationRedrawStartedAt == startedAt) {
    visualizationRedrawStartedAt = std::nullopt;
    visualizationRedrawKind = std::nullopt;
  }
  if (*userActionRedrawStartedAt == startedAt) {
    userActionRedrawStartedAt = std::nullopt;
    userActionRedrawKind = std::nullopt;
  }
  return seconds;
}

}  // namespace quorrel
