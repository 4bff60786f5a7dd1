#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

#include "Quorrel/layout/SquarifiedTreemap.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Lays out one index subtree (the scan root or the folder zoomed into) as a treemap: each folder
// is divided among its children by size with the squarified layout, level by level, until a tile
// is too small to divide; free space and used space the scan did not cover can stand beside it as
// strips; recognised AI-model tiles are marked, and a folder drawn as one tile records whether it
// holds the highlighted file kind. Pure functions of the key, the tree and the rectangle (points,
// top-left origin); they read the immutable published tree and run on any thread, several at once.
class TreemapLayoutEngine {
 public:
  TreemapLayoutEngine() = delete;

  // The synthetic tiles, recognised across the app by exact equality of these pseudo paths (each
  // ends in U+2400, SYMBOL FOR NULL, so that no absolute path of a real item equals them).
  static constexpr std::string_view freeSpacePath = "__quorrel_free_space__\u2400";
  static constexpr std::string_view freeSpaceName = "Free space";
  static constexpr std::string_view unscannedSpacePath = "__quorrel_unscanned_used_space__\u2400";
  static constexpr std::string_view unscannedSpaceName = "Other used space (estimated)";

  static bool isFreeSpacePath(std::string_view path) noexcept { return path == freeSpacePath; }
  static bool isUnscannedSpacePath(std::string_view path) noexcept { return path == unscannedSpacePath; }
  static bool isSyntheticPath(std::string_view path) noexcept {
    return isFreeSpacePath(path) || isUnscannedSpacePath(path);
  }

  // Answers whether the task that wants the layout was cancelled. The layout asks at its poll
  // points (each tile, each 256 items of a subtree walk, the end); once it answers true it should
  // keep doing so. A pipeline task passes `[token] { return token.stop_requested(); }`.
  using CancellationCheck = std::function<bool()>;

  // Shares a large layout out among threads of its own, one per core, by folder; the result is
  // the same as one thread's.
  static TreemapLayoutSnapshot layoutSnapshot(const TreemapLayoutKey& key, const IndexNode& node, std::string_view path,
                                              LayoutRect rect);
  // The same snapshot, or nothing at all (never a partial layout) when `isCancelled` answers true
  // at any poll point. Runs on the calling thread alone, so the check is asked from it, in order.
  static std::optional<TreemapLayoutSnapshot> layoutSnapshotCancellable(const TreemapLayoutKey& key,
                                                                        const IndexNode& node, std::string_view path,
                                                                        LayoutRect rect,
                                                                        const CancellationCheck& isCancelled);

  // The same snapshot or nothing, spread over the cores as `layoutSnapshot` is: every thread of
  // the layout polls `stop`, which may be asked from any of them.
  static std::optional<TreemapLayoutSnapshot> layoutSnapshotStoppable(const TreemapLayoutKey& key,
                                                                      const IndexNode& node, std::string_view path,
                                                                      LayoutRect rect, std::stop_token stop);

  // Too small to divide: a side not finite, not positive or under 6 points, or under 64 square
  // points in all.
  static bool isTooSmallToSubdivide(const LayoutRect& rect) noexcept;
};

}  // namespace quorrel
