/*
 * Turns laid-out treemap leaves into Growth comparison input, a list of items or one tile's
 * caption, without keeping state between calls.
 */
#include "Quorrel/layout/DeltaTreemapLeaves.h"

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

std::vector<DeltaTreemapVisibleItem> deltaTreemapVisibleItems(
    std::span<const TreemapLayoutSnapshot::LaidOutLeaf> leaves) {
  std::vector<DeltaTreemapVisibleItem> items;
  items.reserve(leaves.size());
  for (const TreemapLayoutSnapshot::LaidOutLeaf& leaf : leaves) {
    // Synthetic tiles are told by path alone; skipping them means an item's index may differ from
    // its leaf's.
    if (!TreemapLayoutEngine::isSyntheticPath(leaf.path)) {
      items.push_back({leaf.path, leaf.kind, leaf.currentSize});
    }
  }
  return items;
}

std::optional<DeltaTreemapTilePresentation> deltaTreemapTilePresentation(const TreemapLayoutSnapshot::LaidOutLeaf& leaf,
                                                                         Timestamp baselineDate) {
  // The fact is dereferenced below, so a tile without one must leave here.
  if (leaf.deltaTreemapFact == nullptr) {
    return std::nullopt;
  }
  return DeltaTreemapTilePresentation::of(displayedName(leaf.name.view()), *leaf.deltaTreemapFact, baselineDate);
}

}  // namespace quorrel
