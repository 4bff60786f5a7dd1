#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/viewer/layoutjobs/VisualizationWarmupContext.h"
#include "Quorrel/viewer/model/ViewerVisualizationRequests.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

class ViewerViewModel;

// Prepares, one at a time while the viewer is idle, the visualisations not on screen, so a switch
// of tab shows a current picture at once; and asks again for the one on screen. Both use the
// size and colouring of the last layout a view asked for (`context`). Each step waits at least
// the flush interval and nine times the previous step, steps aside while any visualisation is
// being computed, and warms a kind only when its result is not of the tree shown. The step's
// handle and counts live in the model's request bookkeeping. Main queue only; owned with the
// model's requests.
class VisualizationWarmup {
 public:
  using LayoutRequest = std::function<void(const VisualizationColoring&, TreemapRequestPriority, double width,
                                           double height, double scale)>;
  struct Layouts {
    LayoutRequest treemap;
    LayoutRequest sunburst;
  };

  VisualizationWarmup(ViewerViewModel& model, Executor& mainQueue, std::shared_ptr<UserDefaults> settings,
                      const Clock& clock, Layouts layouts)
      : model_(model),
        mainQueue_(mainQueue),
        settings_(std::move(settings)),
        clock_(clock),
        layouts_(std::move(layouts)) {}

  std::optional<VisualizationWarmupContext> context;

  // Starts the wait for the next step, unless one is waiting or running or nothing is left to warm.
  void schedule();
  // Drops the waiting or running step.
  void cancel();
  // Asks again for the visualisation on screen at `priority`.
  void refreshActiveVisualization(TreemapRequestPriority priority);

  // The next kind to warm; only `advancingCursor` moves the turn on.
  std::optional<VisualizationKind> nextKind(bool advancingCursor);
  bool isWarm(VisualizationKind kind, std::uint64_t indexVersion) const;
  bool isWorkRunning() const;
  // Asks for `kind` at the warm-up's priority.
  void warm(VisualizationKind kind);

 private:
  void runStep();
  // The sunburst at `priority` with the context's size, in a colouring it draws.
  void requestSunburst(TreemapRequestPriority priority);
  void finishStep(VisualizationKind kind, std::uint64_t version, Clock::TimePoint start);
  // Calls `then` on the main queue once the job serving `kind` ends (at once when there is none).
  void whenJobEnds(VisualizationKind kind, std::function<void()> then);

  ViewerViewModel& model_;
  Executor& mainQueue_;
  std::shared_ptr<UserDefaults> settings_;
  const Clock& clock_;
  Layouts layouts_;
};

}  // namespace quorrel
