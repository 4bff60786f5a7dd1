/*
 * Picks the treemap tile an arrow key moves to by comparing rectangles, keeping the least rank or
 * score in one pass over the leaves. A move first resolves the selected path to a tile; if none
 * stands for it, the entry ranking picks a start, otherwise the tiles beyond the current centre
 * are scored against it. The passes share one filter, so a tile that cannot be a target cannot be
 * a starting point either. Returned pointers refer to elements of the caller's span and last only
 * as long as those.
 */
#include "Quorrel/viewer/window/TreemapKeyboardNavigator.h"

#include <cmath>
#include <tuple>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using Leaf = TreemapKeyboardNavigator::Leaf;
using Direction = TreemapKeyboardNavigator::Direction;

// The rankings below need finite numbers: a NaN coordinate compares false with everything and
// would leave the choice dependent on the order of the leaves.
bool isNavigableLeaf(const Leaf& leaf) {
  const LayoutRect& r = leaf.rect;
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
         r.width > 0 && r.height > 0 && !TreemapLayoutEngine::isSyntheticPath(leaf.path);
}

double midX(const LayoutRect& r) { return r.x + r.width / 2; }
double midY(const LayoutRect& r) { return r.y + r.height / 2; }
bool isHorizontal(Direction direction) { return direction == Direction::left || direction == Direction::right; }

// Whether `candidate`'s centre lies strictly beyond `current`'s in the direction.
bool liesBeyond(const LayoutRect& candidate, const LayoutRect& current, Direction direction) {
  // The comparisons are strict, so a tile whose centre is level with the current one lies beyond
  // it in neither direction. Only one axis is tested; being far off to the side costs a tile its
  // score, not its candidacy.
  switch (direction) {
    case Direction::left: return midX(candidate) < midX(current);
    case Direction::right: return midX(candidate) > midX(current);
    case Direction::up: return midY(candidate) < midY(current);
    case Direction::down: return midY(candidate) > midY(current);
  }
  return false;
}

// The entry tile's ordering: the far side first, then the smaller centre across, then the path.
auto entryRank(const Leaf& leaf, Direction direction) {
  // The rank holds a view of the leaf's path, so it must not outlive the leaf.
  const LayoutRect& r = leaf.rect;
  switch (direction) {
    // Negating the centre lets one less-than pick the largest: for left, centres 10 and 90 rank as
    // -10 and -90, so the tile at 90 wins.
    case Direction::left: return std::tuple(-midX(r), midY(r), std::string_view(leaf.path));
    case Direction::right: return std::tuple(midX(r), midY(r), std::string_view(leaf.path));
    case Direction::up: return std::tuple(-midY(r), midX(r), std::string_view(leaf.path));
    case Direction::down: return std::tuple(midY(r), midX(r), std::string_view(leaf.path));
  }
  return std::tuple(0.0, 0.0, std::string_view(leaf.path));
}

}  // namespace

const Leaf* TreemapKeyboardNavigator::leaf(std::span<const Leaf> leaves, std::string_view path) {
  const Leaf* descendant = nullptr;
  const Leaf* ancestor = nullptr;
  for (const Leaf& candidate : leaves) {
    if (!isNavigableLeaf(candidate)) {
      continue;
    }
    // An exact match ends the search whatever was gathered before it. A descendant or ancestor is
    // settled only after the last leaf, since a better one may still come.
    if (candidate.path == path) {
      return &candidate;
    }
    if (isPathInside(candidate.path, path)) {
      if (!descendant || std::tuple(candidate.rect.y, candidate.rect.x, std::string_view(candidate.path)) <
                             std::tuple(descendant->rect.y, descendant->rect.x, std::string_view(descendant->path))) {
        descendant = &candidate;
      }
    } else if (isPathInside(path, candidate.path)) {
      // The ancestors of one path form a single chain, so the longest is the deepest: for /a/b/c a
      // tile /a/b beats /a.
      if (!ancestor || candidate.path.size() > ancestor->path.size() ||
          (candidate.path.size() == ancestor->path.size() && candidate.path < ancestor->path)) {
        ancestor = &candidate;
      }
    }
  }
  return descendant ? descendant : ancestor;
}

std::optional<std::string> TreemapKeyboardNavigator::leafPath(std::span<const Leaf> leaves,
                                                              const std::optional<std::string>& path) {
  if (!path) {
    return std::nullopt;
  }
  // The path is copied out, so the answer stays valid after the leaves are gone.
  const Leaf* found = leaf(leaves, *path);
  return found ? std::optional(found->path) : std::nullopt;
}

const Leaf* TreemapKeyboardNavigator::entryLeaf(std::span<const Leaf> leaves, Direction direction) {
  const Leaf* best = nullptr;
  for (const Leaf& candidate : leaves) {
    if (isNavigableLeaf(candidate) && (!best || entryRank(candidate, direction) < entryRank(*best, direction))) {
      best = &candidate;
    }
  }
  return best;
}

TreemapKeyboardNavigator::CandidateScore TreemapKeyboardNavigator::score(std::string_view candidatePath,
                                                                         const LayoutRect& candidate,
                                                                         const LayoutRect& current,
                                                                         Direction direction) {
  const LayoutRect& c = candidate;
  const LayoutRect& r = current;
  // Across the direction: y for left and right, x for up and down.
  const bool horizontal = isHorizontal(direction);
  const double cMin = horizontal ? c.y : c.x;
  const double cMax = horizontal ? c.y + c.height : c.x + c.width;
  const double rMin = horizontal ? r.y : r.x;
  const double rMax = horizontal ? r.y + r.height : r.x + r.width;
  // Positive when the spans share some length, zero when they only touch, negative by the distance
  // between them. Spans 0 to 10 and 15 to 30 give 10 - 15 = -5, hence outsideBeam and a
  // perpendicularGap of 5; touching spans are outside the beam with a gap of 0.
  const double overlap = std::min(cMax, rMax) - std::max(cMin, rMin);

  CandidateScore made;
  made.outsideBeam = overlap <= 0;
  switch (direction) {
    // Measured between the facing edges: with the current tile at x 100 and a candidate from 20 to
    // 80, left gives 20. The clamp to 0 covers rectangles that overlap along the direction
    // although their centres differ.
    case Direction::left: made.primaryGap = std::max(0.0, r.x - (c.x + c.width)); break;
    case Direction::right: made.primaryGap = std::max(0.0, c.x - (r.x + r.width)); break;
    case Direction::up: made.primaryGap = std::max(0.0, r.y - (c.y + c.height)); break;
    case Direction::down: made.primaryGap = std::max(0.0, c.y - (r.y + r.height)); break;
  }
  made.perpendicularGap = std::max(0.0, std::max(cMin, rMin) - std::min(cMax, rMax));
  made.perpendicularCenterDistance = std::abs((cMin + cMax) / 2 - (rMin + rMax) / 2);
  const double dx = midX(c) - midX(r);
  const double dy = midY(c) - midY(r);
  made.centerDistanceSquared = dx * dx + dy * dy;
  made.path = candidatePath;
  return made;
}

const Leaf* TreemapKeyboardNavigator::target(std::span<const Leaf> leaves,
                                             const std::optional<std::string>& selectedPath, Direction direction) {
  const Leaf* current = selectedPath ? leaf(leaves, *selectedPath) : nullptr;
  if (!current) {
    return entryLeaf(leaves, direction);
  }
  const Leaf* best = nullptr;
  std::optional<CandidateScore> bestScore;
  for (const Leaf& candidate : leaves) {
    // The centre test already drops the current tile itself; the path test also drops any other
    // leaf that carries the same path.
    if (!isNavigableLeaf(candidate) || candidate.path == current->path ||
        !liesBeyond(candidate.rect, current->rect, direction)) {
      continue;
    }
    CandidateScore candidateScore = score(candidate.path, candidate.rect, current->rect, direction);
    // Only a strictly smaller score replaces the best, so among equals the first leaf stays.
    if (!bestScore || candidateScore < *bestScore) {
      best = &candidate;
      bestScore = std::move(candidateScore);
    }
  }
  return best;
}

}  // namespace quorrel
