/*
 * Picks the rectangles the treemap lights over its picture. category() and filter() scan the
 * leaves in order and stop collecting at a cap. selection() instead climbs from each selected path
 * to something drawn, using an interaction index it is given or builds for the call;
 * effectiveSelection() forms a path set of the type it takes. No state is kept between calls.
 */
#include "Quorrel/viewer/visualizations/TreemapHighlights.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// A leaf that carries a set of contained categories is judged by that set alone. Only without one
// do its own name, kind and path decide.
bool leafHoldsCategory(const TreemapLayoutSnapshot::LaidOutLeaf& leaf, FileKindCategory category) {
  if (leaf.containedCategories) {
    return leaf.containedCategories->contains(category);
  }
  return FileKindPalette::categoryForBundlePath(leaf.name.view(), leaf.kind, leaf.path) == category;
}

}  // namespace

TreemapHighlights::Lit TreemapHighlights::category(std::span<const Leaf> leaves, FileKindCategory category,
                                                   std::int64_t limit) {
  // Clamped before the cast, since -1 turned into a size_t would be a huge number and lift the
  // cap.
  const auto cap = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
  Lit lit;
  for (const Leaf& leaf : leaves) {
    if (TreemapLayoutEngine::isSyntheticPath(leaf.path) || !leafHoldsCategory(leaf, category)) {
      continue;
    }
    // Reached only by a tile that qualifies, so with a cap of 2 exactly two matches leave
    // `limited` false, while a third sets it and ends the scan.
    if (lit.rects.size() >= cap) {
      lit.limited = true;
      break;
    }
    lit.rects.push_back(leaf.rect);
  }
  return lit;
}

// Does not look at search.isActive, so whether the search applies is for the caller to decide.
TreemapHighlights::Lit TreemapHighlights::filter(std::span<const Leaf> leaves,
                                                 const InvestigationPresentationState& search, std::int64_t limit) {
  const auto cap = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
  const bool excludes = search.mode == InvestigationFilterMode::excludeMatches;
  Lit lit;
  for (const Leaf& leaf : leaves) {
    const bool matched = search.matchedPaths->contains(leaf.path);
    const bool kept = excludes ? !matched : matched || search.contextPaths->contains(leaf.path);
    if (!kept) {
      continue;
    }
    if (lit.rects.size() < cap) {
      lit.rects.push_back(leaf.rect);
    } else {
      lit.limited = true;
    }
  }
  return lit;
}

std::set<std::string> TreemapHighlights::effectiveSelection(const std::optional<std::string>& selectedPath,
                                                            const std::set<std::string>& selectedPaths) {
  // A non-empty set wins as a whole: a selectedPath that is not in it is not added.
  if (!selectedPaths.empty()) {
    return selectedPaths;
  }
  return selectedPath ? std::set<std::string>{*selectedPath} : std::set<std::string>{};
}

std::vector<LayoutRect> TreemapHighlights::selection(const std::set<std::string>& selected,
                                                     const TreemapInteractionIndex* index, std::span<const Leaf> leaves,
                                                     std::span<const Container> containers,
                                                     std::string_view parentPath,
                                                     std::optional<std::pair<double, double>> viewSize) {
  if (!viewSize) {
    return {};
  }
  std::unique_ptr<TreemapInteractionIndex> temporary;
  // The temporary index lives until the function returns, as `index` points to it. An index passed
  // in must belong to these same leaves and containers, because its results are used as positions
  // in them.
  if (index == nullptr) {
    temporary = std::make_unique<TreemapInteractionIndex>(leaves, containers, viewSize->first, viewSize->second);
    index = temporary.get();
  }
  const LayoutRect viewRect{0, 0, viewSize->first, viewSize->second};
  std::vector<LayoutRect> rects;
  std::set<std::tuple<double, double, double, double>> seen;
  for (const std::string& start : selected) {  // a std::set walks in ascending order
    std::string_view path = start;
    std::optional<LayoutRect> found;
    while (!path.empty() && !found) {
      // The order sets the precedence: a tile, then a folder frame, then the whole view for the
      // folder shown. Only when all three fail does the path move up one level.
      if (const auto leaf = index->leafIndex(path, leaves)) {
        found = leaves[*leaf].rect;
      } else if (const auto container = index->containerIndex(path, containers);
                 container && *container < containers.size()) {
        found = containers[*container].rect;
      } else if (path == parentPath) {
        found = viewRect;
      } else {
        const std::string_view parent = deletingLastPathComponent(path);
        // At the root there is nowhere left to climb, so the path adds no rectangle.
        if (parent == path) {
          break;
        }
        path = parent;
      }
    }
    // Duplicates are found by exact geometry, not by path: two undrawn files that resolve to the
    // same frame give one outline.
    if (found && seen.emplace(found->x, found->y, found->width, found->height).second) {
      rects.push_back(*found);
    }
  }
  return rects;
}

std::vector<LayoutRect> TreemapHighlights::capacityTileRects(std::span<const Leaf> leaves) {
  std::vector<LayoutRect> rects;
  for (const Leaf& leaf : leaves) {
    // The same test that keeps these tiles out of category() picks them here, so the two stay in
    // step.
    if (TreemapLayoutEngine::isSyntheticPath(leaf.path)) {
      rects.push_back(leaf.rect);
    }
  }
  return rects;
}

}  // namespace quorrel
