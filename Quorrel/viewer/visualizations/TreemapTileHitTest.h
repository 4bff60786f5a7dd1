#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Quorrel/layout/TreemapInteractionIndex.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"

namespace quorrel {

// The two synthetic tiles beside the scanned items: what a click opens and what the tooltip says.
enum class TreemapCapacityBand { free, otherUsed };

// "free" or "otherUsed", as the storage accounting window names its bands.
std::string_view rawValue(TreemapCapacityBand band);
// The band of a free-space or other-used-space tile's pseudo path; none for a real item.
std::optional<TreemapCapacityBand> treemapCapacityBand(std::string_view path);
// The tooltip of a tile: the item's path, or a sentence for a capacity tile.
std::string treemapTileTooltipText(std::string_view path);

// Which tile lies under a point of the view. The strict rule (secondary click, context menu,
// Growth caption) takes the index's answer as final and never gives a capacity tile; the lenient
// rule (hover, clicks) falls back to a scan from the last leaf, which is how capacity tiles are
// found. Answers are indices into the leaves given, always within range.
class TreemapTileHitTest {
 public:
  using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;

  TreemapTileHitTest(std::span<const Leaf> leaves, const TreemapInteractionIndex* index)
      : leaves_(leaves), index_(index) {}

  std::optional<std::size_t> strict(double x, double y) const;
  std::optional<std::size_t> lenient(double x, double y) const;
  // The last leaf containing the point, capacity tiles included.
  std::optional<std::size_t> scan(double x, double y) const;

  const Leaf* leaf(std::optional<std::size_t> index) const { return index ? &leaves_[*index] : nullptr; }

 private:
  std::optional<std::size_t> indexAnswer(double x, double y) const;

  std::span<const Leaf> leaves_;
  const TreemapInteractionIndex* index_;
};

}  // namespace quorrel
