#pragma once

#include <compare>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Quorrel/layout/TreemapLayoutSnapshot.h"

namespace quorrel {

// Moves the treemap's selection with the arrow keys, by geometry: from the tile that shows the
// selection to the best tile whose centre lies beyond it in the pressed direction. Tiles that are
// empty or not finite, and the free-space and other-used-space tiles, are never used. Stateless;
// answers point into the leaves given. Paths compare byte by byte.
class TreemapKeyboardNavigator {
 public:
  using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
  enum class Direction { left, right, up, down };

  // How good a move to a candidate is; smaller is better, field by field: a tile overlapping the
  // current one across the direction beats any other, then the nearest along it, the nearest
  // and best centred across it, the nearest centre, the smaller path.
  struct CandidateScore {
    bool outsideBeam = false;
    double primaryGap = 0;
    double perpendicularGap = 0;
    double perpendicularCenterDistance = 0;
    double centerDistanceSquared = 0;
    std::string path;

    friend auto operator<=>(const CandidateScore&, const CandidateScore&) = default;
  };

  // The tile to select after pressing `direction`; from nothing selected (or a selection no tile
  // stands for) the entry tile; nothing when no tile lies that way (no wrap-around).
  static const Leaf* target(std::span<const Leaf> leaves, const std::optional<std::string>& selectedPath,
                            Direction direction);
  // The tile standing for `path`: its own, else its top-left descendant's, else its deepest
  // ancestor's (a file inside a folder drawn as one tile).
  static const Leaf* leaf(std::span<const Leaf> leaves, std::string_view path);
  static std::optional<std::string> leafPath(std::span<const Leaf> leaves, const std::optional<std::string>& path);
  // The tile on the side opposite the key: `up` starts at the bottom, `left` at the right.
  static const Leaf* entryLeaf(std::span<const Leaf> leaves, Direction direction);
  static CandidateScore score(std::string_view candidatePath, const LayoutRect& candidate, const LayoutRect& current,
                              Direction direction);
};

}  // namespace quorrel
