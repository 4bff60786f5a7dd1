#pragma once

#include <optional>
#include <vector>

#include "Quorrel/growth/DeltaTreemapState.h"
#include "Quorrel/growth/DeltaTreemapTilePresentation.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/layout/render/TreemapRender.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/SemanticColorMode.h"

namespace quorrel {

// What the treemap's top overlays show: the colour legend's entries, and in Growth mode the
// caption of the tile under the pointer.
struct TreemapOverlays {
  // The drawn render's entries when it was coloured in `mode`, else the mode's buckets computed
  // now (between a mode change and the render that follows it).
  static std::vector<SemanticColorDescriptor> legendEntries(const TreemapRender* drawn, SemanticColorMode mode,
                                                            ColorTheme theme);
  // The Growth caption of the regular tile under the pointer, in Growth mode while the
  // comparison is ready; none otherwise.
  static std::optional<DeltaTreemapTilePresentation> hoveredGrowthTile(const TreemapRender* matching,
                                                                       SemanticColorMode mode,
                                                                       const DeltaTreemapState& state,
                                                                       std::optional<std::pair<double, double>> hover);
};

}  // namespace quorrel
