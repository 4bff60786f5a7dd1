#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/TreemapInteractionIndex.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"
#include "Quorrel/search/InvestigationPresentationState.h"

namespace quorrel {

// Which rectangles the treemap lights over its picture: the tiles of a chosen file kind, the tiles
// a search keeps, and the outlines of the selection resolved to the nearest drawn tile or folder
// frame. The lists are capped so that a highlight of a huge tree stays cheap to draw.
class TreemapHighlights {
 public:
  using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
  using Container = TreemapLayoutSnapshot::LaidOutContainer;

  static constexpr std::int64_t kHighlightLimit = 20'000;

  struct Lit {
    std::vector<LayoutRect> rects;
    bool limited = false;  // more tiles matched than the limit allowed
    friend bool operator==(const Lit&, const Lit&) = default;
  };

  // The first `limit` tiles (negative reads as 0) holding `category`, in layout order; capacity
  // tiles never match.
  static Lit category(std::span<const Leaf> leaves, FileKindCategory category, std::int64_t limit);
  // The tiles a search keeps: those not matched when it excludes matches (capacity tiles too),
  // else the matches and the folders leading to them.
  static Lit filter(std::span<const Leaf> leaves, const InvestigationPresentationState& search, std::int64_t limit);

  // `selectedPaths`, or the one `selectedPath` when that set is empty.
  static std::set<std::string> effectiveSelection(const std::optional<std::string>& selectedPath,
                                                  const std::set<std::string>& selectedPaths);
  // One rectangle per drawn tile or frame that a selected path resolves to (walking up to its
  // nearest drawn ancestor, or the whole view for the folder shown), without duplicates; none
  // without a matching render (`viewSize` absent).
  static std::vector<LayoutRect> selection(const std::set<std::string>& selected, const TreemapInteractionIndex* index,
                                           std::span<const Leaf> leaves, std::span<const Container> containers,
                                           std::string_view parentPath,
                                           std::optional<std::pair<double, double>> viewSize);
  // The rects of the free-space and other-used-space tiles, which selection marks never cover.
  static std::vector<LayoutRect> capacityTileRects(std::span<const Leaf> leaves);
};

}  // namespace quorrel
