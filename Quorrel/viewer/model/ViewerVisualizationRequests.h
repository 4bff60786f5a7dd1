#pragma once

#include <optional>

#include "Quorrel/preferences/VisualizationKind.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

class ViewerViewModel;

// How urgently a visualisation is asked for: after new scan data, for the user, or ahead of
// need for a kind not on screen.
enum class TreemapRequestPriority { background, interactive, warmup };

// The request half of a viewer model: the window's layout, aggregation, warm-up and search
// requests, which fill the model's derived results through its pipelines. The model owns one
// and calls it where a new tree or pace asks for fresh results; without one (a model in a test,
// or before the window attached its requests) those calls do nothing. Main queue only; each call
// gets the model it belongs to.
class ViewerVisualizationRequests {
 public:
  virtual ~ViewerVisualizationRequests() = default;

  // Requests the data of the active visualisation for the adopted tree at `priority`.
  virtual void warmVisualization(ViewerViewModel& model, TreemapRequestPriority priority) = 0;
  // Starts the next warm-up step of the kinds not on screen, unless one is waiting.
  virtual void scheduleVisualizationWarmup(ViewerViewModel& model) = 0;
  // Drops a waiting warm-up step (its delay follows the flush interval, which just changed).
  virtual void cancelVisualizationWarmup(ViewerViewModel& model) = 0;
  // Forgets the size and colouring of the last layout asked for: the tree it was for is gone.
  virtual void forgetVisualizationWarmupContext(ViewerViewModel& model) = 0;
  // The starting scan changed: drops the Growth-coloured treemaps, shown or kept.
  virtual void discardGrowthDeltaTreemapRenders(ViewerViewModel& model) = 0;

  // The visualisation being redrawn now and when that began (monotonic), if one is.
  struct RedrawInProgress {
    VisualizationKind kind;
    Clock::TimePoint startedAt;
  };
  virtual std::optional<RedrawInProgress> redrawInProgress() const = 0;
};

}  // namespace quorrel
