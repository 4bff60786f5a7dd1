#pragma once

#include "Quorrel/viewer/layoutjobs/VisualizationLayoutKeys.h"
#include "Quorrel/viewer/model/ViewerPipelineRequests.h"

namespace quorrel {

// The size and colouring of the latest layout request a user's view made, which the warm-up
// prepares the other visualisations at.
struct VisualizationWarmupContext {
  ViewerLayoutSize size;
  double scale = 1;
  VisualizationColoring coloring;
};

}  // namespace quorrel
