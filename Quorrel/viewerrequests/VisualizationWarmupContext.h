#pragma once

#include "Quorrel/viewermodel/ViewerPipelineRequests.h"
#include "Quorrel/viewerrequests/VisualizationLayoutKeys.h"

namespace quorrel {

// The size and colouring of the latest layout request a user's view made, which the warm-up
// prepares the other visualisations at.
struct VisualizationWarmupContext {
  ViewerLayoutSize size;
  double scale = 1;
  VisualizationColoring coloring;
};

}  // namespace quorrel
