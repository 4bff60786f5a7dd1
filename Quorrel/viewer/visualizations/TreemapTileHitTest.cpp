/*
 * Finds the tile under a point and tells the synthetic capacity tiles from real items by their
 * pseudo paths. Both rules yield a position in the leaves, which leaf() turns into a pointer; an
 * index is asked first when there is one, and without it both use the linear scan. Leaves and
 * index are borrowed, so a hit test must not outlive the data it was built from.
 */
#include "Quorrel/viewer/visualizations/TreemapTileHitTest.h"

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

std::string_view rawValue(TreemapCapacityBand band) {
  return band == TreemapCapacityBand::free ? "free" : "otherUsed";
}

std::optional<TreemapCapacityBand> treemapCapacityBand(std::string_view path) {
  if (TreemapLayoutEngine::isFreeSpacePath(path)) {
    return TreemapCapacityBand::free;
  }
  if (TreemapLayoutEngine::isUnscannedSpacePath(path)) {
    return TreemapCapacityBand::otherUsed;
  }
  return std::nullopt;
}

std::string treemapTileTooltipText(std::string_view path) {
  const auto band = treemapCapacityBand(path);
  if (!band) {
    return displayedName(path);
  }
  return *band == TreemapCapacityBand::free
             ? "Free space \xE2\x80\x94 click to open Storage Accounting"
             : "Estimated Other used space \xE2\x80\x94 click to open Storage Accounting";
}

namespace {

// Edges count as inside, as the platform's containment of a closed rectangle does for the
// top-left edges; the index treats the right and bottom borders alike.
bool treemapRectContains(const LayoutRect& rect, double x, double y) {
  // The right and bottom limits are exclusive: a tile at x = 0 with width 10 does not contain x =
  // 10, which falls to a neighbour starting there.
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

}  // namespace

std::optional<std::size_t> TreemapTileHitTest::indexAnswer(double x, double y) const {
  const auto answer = index_->leafIndex(x, y, leaves_);
  // Callers subscript the leaves with this answer, so a position past the end is turned into no
  // answer.
  return answer && *answer < leaves_.size() ? answer : std::nullopt;
}

std::optional<std::size_t> TreemapTileHitTest::scan(double x, double y) const {
  // Testing before decrementing gives the body size - 1 down to 0 and skips an empty span. Going
  // backwards lets the later leaf win where tiles overlap.
  for (std::size_t i = leaves_.size(); i-- > 0;) {
    if (treemapRectContains(leaves_[i].rect, x, y)) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> TreemapTileHitTest::strict(double x, double y) const {
  if (index_ != nullptr) {
    const auto answer = indexAnswer(x, y);
    return answer && !treemapCapacityBand(leaves_[*answer].path) ? answer : std::nullopt;
  }
  // Only the last containing leaf counts: if it is a capacity tile the answer is none, even when a
  // real item also contains the point.
  const auto found = scan(x, y);
  return found && !treemapCapacityBand(leaves_[*found].path) ? found : std::nullopt;
}

std::optional<std::size_t> TreemapTileHitTest::lenient(double x, double y) const {
  if (index_ != nullptr) {
    if (const auto answer = indexAnswer(x, y)) {
      return answer;
    }
  }
  return scan(x, y);
}

}  // namespace quorrel
