#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/layout/TreemapLayoutSnapshot.h"

namespace quorrel {

// Paths are kept as their hashes, sorted, beside the index they map to: a look-up finds
// the candidates by hash and confirms the path in the array it is given, so the index holds no
// copy of hundreds of thousands of paths.
struct TreemapInteractionIndexPathEntry {
  std::uint64_t pathHash;
  std::size_t index;

  friend auto operator<=>(const TreemapInteractionIndexPathEntry&, const TreemapInteractionIndexPathEntry&) = default;
};

// What the treemap view asks of a render: which tile lies under a point (looking only at the
// tiles of one grid cell of about 24 points), which tile shows a path or its nearest shown
// ancestor, and which tiles may carry a label. Holds leaf indices only: every query takes the
// leaf array of the render it belongs to and checks each index against it. Immutable once built,
// shared between copies of a render and between threads.
class TreemapInteractionIndex {
 public:
  using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
  using Container = TreemapLayoutSnapshot::LaidOutContainer;

  static constexpr std::size_t kMaximumLabelLeaves = 250;

  TreemapInteractionIndex(std::span<const Leaf> leaves, std::span<const Container> containers, double width,
                          double height);

  // The leaf under the point, the one drawn last where tiles overlap; none outside the view
  // (its right and bottom borders count as inside), between tiles, or on a free-space or
  // other-used-space tile, which are never selected or hovered.
  std::optional<std::size_t> leafIndex(double x, double y, std::span<const Leaf> leaves) const;
  // A copy of the leaf laid out for the path or, failing that, for its nearest ancestor.
  std::optional<Leaf> leafForPathOrAncestor(std::string_view path, std::span<const Leaf> leaves) const;
  // The Growth fact of the leaf laid out for exactly this path.
  std::optional<DeltaTreemapCurrentFact> deltaTreemapFact(std::string_view path, std::span<const Leaf> leaves) const;

  // The index of the leaf laid out for exactly this path.
  std::optional<std::size_t> leafIndex(std::string_view path, std::span<const Leaf> leaves) const {
    return exactLeafIndex(path, leaves);
  }
  // The index of the container laid out for exactly this path.
  std::optional<std::size_t> containerIndex(std::string_view path, std::span<const Container> containers) const;

  const std::vector<std::size_t>& labelLeafIndices() const noexcept { return labelLeafIndices_; }
  std::size_t columns() const noexcept { return columns_; }
  std::size_t rows() const noexcept { return rows_; }
  double width() const noexcept { return width_; }
  double height() const noexcept { return height_; }
  const std::vector<std::size_t>& bucket(std::size_t column, std::size_t row) const {
    return buckets_[row * columns_ + column];
  }
  std::uint64_t retainedDataElementCount() const noexcept { return retainedDataElementCount_; }
  std::uint64_t estimatedRetainedBytes() const noexcept { return estimatedRetainedBytes_; }

 private:
  using PathEntry = TreemapInteractionIndexPathEntry;
  // Sorted by hash, and of several items with one path only the last kept.
  template <typename Item>
  static std::vector<PathEntry> pathEntries(std::span<const Item> items);
  std::optional<std::size_t> exactLeafIndex(std::string_view path, std::span<const Leaf> leaves) const;

  std::vector<std::size_t> labelLeafIndices_;
  std::vector<PathEntry> leafIndicesByPath_;
  std::vector<PathEntry> containerIndicesByPath_;
  std::vector<std::vector<std::size_t>> buckets_;
  std::size_t columns_ = 16;
  std::size_t rows_ = 16;
  double width_ = 1;
  double height_ = 1;
  std::uint64_t retainedDataElementCount_ = 0;
  std::uint64_t estimatedRetainedBytes_ = 0;
};

}  // namespace quorrel
