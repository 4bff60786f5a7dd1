/*
 * Finds the leaf under a point and the item with a given path, without scanning all items. The
 * constructor spreads the leaves over a grid of cells and builds one path table sorted by hash for
 * leaves and one for containers; a look-up then reads a single cell or a single run of equal
 * hashes. The index keeps positions, not items, so callers must pass each look-up the same list,
 * in the same order, as at construction.
 */
#include "Quorrel/layout/TreemapInteractionIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Quorrel/diagnostics/SaturatingCount.h"
#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

namespace {

constexpr double kCellPoints = 24;
constexpr std::size_t kFewestCells = 16;
constexpr std::size_t kMostCells = 96;
constexpr double kLabelMinimumWidth = 80;
constexpr double kLabelMinimumHeight = 30;

// A length of 1000 gives ceil(41.67) = 42 cells; 100 would give 5 and is raised to 16, and 5000
// would give 209 and is cut to 96.
std::size_t gridCells(double length) {
  if (!std::isfinite(length)) {
    // An infinite size gives one cell, which the limits then raise.
    return kFewestCells;
  }
  return static_cast<std::size_t>(std::clamp(std::ceil(length / kCellPoints), double{kFewestCells}, double{kMostCells}));
}

// The cell holding coordinate `x` for cells of `cellLength`, limited to the grid.
std::size_t cellOf(double x, double cellLength, std::size_t count) {
  // An infinite side makes the cell length infinite; cell 0 then takes everything, both when the
  // grid is filled and when it is read.
  if (!(cellLength > 0) || !std::isfinite(cellLength)) {
    return 0;
  }
  // The limit matters at the far edge: a coordinate equal to the full length divides to `count`,
  // one past the last cell.
  const double cell = std::floor(x / cellLength);
  return static_cast<std::size_t>(std::clamp(cell, 0.0, static_cast<double>(count - 1)));
}

// The look-up hash of a path: never stored beyond the index, so the library's fast one will do.
std::uint64_t lookupHash(std::string_view path) { return std::hash<std::string_view>{}(path); }

// The right and bottom edges are excluded, so a point on an edge shared by two tiles belongs to
// the right or lower one.
bool containsPoint(const LayoutRect& rect, double x, double y) {
  return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

// Needs `entries` sorted by hash. The search lands on the first entry of the hash's run, and the
// paths themselves are compared because different paths can share a hash.
template <typename Item>
std::optional<std::size_t> findPath(std::span<const TreemapInteractionIndexPathEntry> entries, std::string_view path,
                                    std::span<const Item> items) {
  const std::uint64_t hash = lookupHash(path);
  auto candidate = std::ranges::lower_bound(entries, hash, {}, &TreemapInteractionIndexPathEntry::pathHash);
  for (; candidate != entries.end() && candidate->pathHash == hash; ++candidate) {
    if (candidate->index < items.size() && items[candidate->index].path == path) {
      return candidate->index;
    }
  }
  return std::nullopt;
}

}  // namespace

template <typename Item>
std::vector<TreemapInteractionIndex::PathEntry> TreemapInteractionIndex::pathEntries(std::span<const Item> items) {
  std::vector<PathEntry> entries;
  entries.reserve(items.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    entries.push_back({lookupHash(items[index].path), index});
  }
  // `findPath` searches by this hash order, and the loop below relies on entries of equal hash
  // being in item order. For the paths /a, /b, /a, item 0 is dropped and items 1 and 2 stay.
  std::ranges::sort(entries);
  // Within one hash, drop an entry when a later item has the same path: the later one wins.
  std::vector<PathEntry> kept;
  kept.reserve(entries.size());
  for (std::size_t at = 0; at < entries.size(); ++at) {
    bool superseded = false;
    for (std::size_t later = at + 1; later < entries.size() && entries[later].pathHash == entries[at].pathHash;
         ++later) {
      superseded = superseded || items[entries[later].index].path == items[entries[at].index].path;
    }
    if (!superseded) {
      kept.push_back(entries[at]);
    }
  }
  return kept;
}

TreemapInteractionIndex::TreemapInteractionIndex(std::span<const Leaf> leaves, std::span<const Container> containers,
                                                 double width, double height)
    : width_(std::max(width, 1.0)), height_(std::max(height, 1.0)) {
  // `std::max` returns its first argument when that is not a number, so the lower limit of 1 set
  // above does not catch this case.
  if (std::isnan(width)) {
    width_ = 1;
  }
  if (std::isnan(height)) {
    height_ = 1;
  }
  columns_ = gridCells(width_);
  rows_ = gridCells(height_);
  // Cells are stored row by row: with 16 columns, column 2 of row 1 is bucket 18.
  buckets_.resize(columns_ * rows_);
  const double cellWidth = width_ / static_cast<double>(columns_);
  const double cellHeight = height_ / static_cast<double>(rows_);
  std::uint64_t bucketEntries = 0;
  leafIndicesByPath_ = pathEntries(leaves);
  for (std::size_t index = 0; index < leaves.size(); ++index) {
    const Leaf& leaf = leaves[index];
    // Takes the first large enough leaves in input order, up to the maximum, judging the whole
    // rectangle before it is clipped to the view.
    if (leaf.rect.width >= kLabelMinimumWidth && leaf.rect.height >= kLabelMinimumHeight &&
        labelLeafIndices_.size() < kMaximumLabelLeaves) {
      labelLeafIndices_.push_back(index);
    }
    const double minX = std::max(leaf.rect.x, 0.0);
    const double minY = std::max(leaf.rect.y, 0.0);
    const double maxX = std::min(leaf.rect.x + leaf.rect.width, width_);
    const double maxY = std::min(leaf.rect.y + leaf.rect.height, height_);
    // Written as negations so that not-a-number edges are skipped too. A skipped leaf can still be
    // found by path.
    if (!(maxX > minX) || !(maxY > minY)) {
      continue;  // nothing of the tile is in the view
    }
    // A leaf enters every cell it touches, including the one that starts at its far edge: with
    // cells of 24, a leaf from 24 to 48 enters columns 1 and 2. `containsPoint` settles the exact
    // hit later.
    const std::size_t lastColumn = cellOf(maxX, cellWidth, columns_);
    const std::size_t lastRow = cellOf(maxY, cellHeight, rows_);
    for (std::size_t row = cellOf(minY, cellHeight, rows_); row <= lastRow; ++row) {
      for (std::size_t column = cellOf(minX, cellWidth, columns_); column <= lastColumn; ++column) {
        // Leaves are added in input order, so positions rise within each bucket; `leafIndex`
        // depends on this.
        buckets_[row * columns_ + column].push_back(index);
        ++bucketEntries;
      }
    }
  }
  containerIndicesByPath_ = pathEntries(containers);
  const std::uint64_t paths = leafIndicesByPath_.size() + containerIndicesByPath_.size();
  const std::uint64_t bucketCount = buckets_.size();
  const std::uint64_t labels = labelLeafIndices_.size();
  retainedDataElementCount_ = saturatingAdd(saturatingAdd(paths, bucketCount), saturatingAdd(labels, bucketEntries));
  // With 10 paths, 256 buckets, 300 bucket entries and 4 labels the estimate is 240 + 2048 + 2400
  // + 32 = 4720.
  estimatedRetainedBytes_ =
      saturatingAdd(saturatingAdd(saturatingMultiply(24, paths), saturatingMultiply(8, bucketCount)),
                    saturatingAdd(saturatingMultiply(8, bucketEntries), saturatingMultiply(8, labels)));
}

std::optional<std::size_t> TreemapInteractionIndex::leafIndex(double x, double y, std::span<const Leaf> leaves) const {
  // The positive form also turns away coordinates that are not a number, before they reach the
  // cell arithmetic.
  if (!(x >= 0 && y >= 0 && x <= width_ && y <= height_)) {
    return std::nullopt;
  }
  const auto& cell = bucket(cellOf(x, width_ / static_cast<double>(columns_), columns_),
                            cellOf(y, height_ / static_cast<double>(rows_), rows_));
  // Read backward, so where leaves overlap the one later in the list wins.
  for (auto index = cell.rbegin(); index != cell.rend(); ++index) {
    if (*index >= leaves.size() || !containsPoint(leaves[*index].rect, x, y)) {
      continue;
    }
    // A synthetic leaf ends the search instead of being passed over, so a leaf beneath it is not
    // reported.
    if (TreemapLayoutEngine::isSyntheticPath(leaves[*index].path)) {
      return std::nullopt;
    }
    return *index;
  }
  return std::nullopt;
}

std::optional<std::size_t> TreemapInteractionIndex::exactLeafIndex(std::string_view path,
                                                                   std::span<const Leaf> leaves) const {
  return findPath(std::span<const PathEntry>(leafIndicesByPath_), path, leaves);
}

std::optional<TreemapInteractionIndex::Leaf> TreemapInteractionIndex::leafForPathOrAncestor(
    std::string_view path, std::span<const Leaf> leaves) const {
  while (!path.empty()) {
    if (const auto index = exactLeafIndex(path, leaves)) {
      return leaves[*index];
    }
    const std::string_view parent = deletingLastPathComponent(path);
    // A path that its parent step no longer shortens has no ancestors left; without this check the
    // loop would not end.
    if (parent == path) {
      return std::nullopt;
    }
    path = parent;
  }
  return std::nullopt;
}

std::optional<DeltaTreemapCurrentFact> TreemapInteractionIndex::deltaTreemapFact(std::string_view path,
                                                                                 std::span<const Leaf> leaves) const {
  const auto index = exactLeafIndex(path, leaves);
  // An unknown path and a leaf without a fact give the same empty answer; otherwise the caller
  // gets a copy of the fact.
  if (!index || leaves[*index].deltaTreemapFact == nullptr) {
    return std::nullopt;
  }
  return *leaves[*index].deltaTreemapFact;
}

std::optional<std::size_t> TreemapInteractionIndex::containerIndex(std::string_view path,
                                                                  std::span<const Container> containers) const {
  return findPath(std::span<const PathEntry>(containerIndicesByPath_), path, containers);
}

}  // namespace quorrel
