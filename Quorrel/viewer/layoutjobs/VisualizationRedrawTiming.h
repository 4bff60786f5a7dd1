#pragma once

#include <optional>

#include "Quorrel/preferences/VisualizationKind.h"
#include "platform/dispatch/Clock.h"
#include "platform/observation/Published.h"

namespace quorrel {

// The redraw in progress of a viewer, and of the one a user action caused: set when a layout job
// starts, cleared when the job that set them finishes (a later redraw that started meanwhile
// keeps its own). Times are of the monotonic clock. Main queue only.
class VisualizationRedrawTiming {
 public:
  using TimePoint = Clock::TimePoint;

  VisualizationRedrawTiming(ObjectWillChange& owner, const Clock& clock);

  TimePoint begin(VisualizationKind kind, bool userAction);
  // The seconds since `startedAt` (0 when the clock went back), clearing the fields it set.
  double finish(TimePoint startedAt);

  Published<std::optional<TimePoint>> visualizationRedrawStartedAt;
  Published<std::optional<VisualizationKind>> visualizationRedrawKind;
  Published<std::optional<TimePoint>> userActionRedrawStartedAt;
  Published<std::optional<VisualizationKind>> userActionRedrawKind;

 private:
  const Clock& clock_;
};

}  // namespace quorrel
