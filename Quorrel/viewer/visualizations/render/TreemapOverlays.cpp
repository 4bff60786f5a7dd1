/*
 * Works out the legend entries and the hovered tile's Growth caption from a render and the current
 * mode, keeping no state of its own.
 */
#include "Quorrel/viewer/visualizations/render/TreemapOverlays.h"

#include "Quorrel/layout/SemanticColorPolicy.h"
#include "Quorrel/viewer/visualizations/TreemapTileHitTest.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

std::vector<SemanticColorDescriptor> TreemapOverlays::legendEntries(const TreemapRender* drawn, SemanticColorMode mode,
                                                                    ColorTheme theme) {
  if (drawn != nullptr && drawn->key.semanticColorMode == mode && drawn->legendEntries != nullptr) {
    return *drawn->legendEntries;
  }
  return SemanticColorPolicy::legendDescriptors(mode, theme, {});
}

std::optional<DeltaTreemapTilePresentation> TreemapOverlays::hoveredGrowthTile(
    const TreemapRender* matching, SemanticColorMode mode, const DeltaTreemapState& state,
    std::optional<std::pair<double, double>> hover) {
  // Null for any state but Ready, so one lookup both tests the state and supplies the baseline
  // date used below.
  const auto* ready = std::get_if<DeltaTreemapState::Ready>(&state.value);
  if (mode != SemanticColorMode::growthDelta || !hover || matching == nullptr || ready == nullptr) {
    return std::nullopt;
  }
  const TreemapTileHitTest hits(*matching->leaves, matching->interactionIndex.get());
  const auto* leaf = hits.leaf(hits.strict(hover->first, hover->second));
  // A pointer that hits no leaf, or a leaf that carries no delta fact, gives no caption; the fact
  // is dereferenced in the return.
  if (leaf == nullptr || leaf->deltaTreemapFact == nullptr) {
    return std::nullopt;
  }
  return DeltaTreemapTilePresentation::of(displayedName(leaf->name.view()), *leaf->deltaTreemapFact, ready->baselineDate);
}

}  // namespace quorrel
