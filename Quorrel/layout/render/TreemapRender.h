#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "Quorrel/growth/DeltaTreemapFacts.h"
#include "Quorrel/layout/render/PointSizedImage.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"
#include "Quorrel/layout/TreemapInteractionIndex.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"
#include "Quorrel/layout/render/TreemapRenderRetainedData.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Everything the treemap view needs from one request: the key it answers, the laid-out tiles
// and folder frames, the picture, its legend, the interaction index and what all of it keeps
// alive. An immutable value: updates (another key, Growth facts) return a new render sharing the
// arrays, picture and index they did not change. Cheap to copy; any thread.
struct TreemapRender {
  using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
  using Container = TreemapLayoutSnapshot::LaidOutContainer;

  TreemapLayoutKey key;
  std::shared_ptr<const std::vector<Leaf>> leaves;
  std::shared_ptr<const std::vector<Container>> containers;
  std::shared_ptr<const std::vector<SemanticColorDescriptor>> legendEntries;
  std::shared_ptr<const TreemapInteractionIndex> interactionIndex;  // always set by `render`
  std::shared_ptr<const PointSizedImage> bitmap;
  TreemapRenderRetentionIdentities retentionIdentities;
  TreemapRenderRetainedData retainedData;

  // Lays out the subtree in `rect` (points: the view's origin and size), draws it at `scale` in
  // `colorMode` (the key's when none) and the key's theme, and indexes it.
  static TreemapRender render(const TreemapLayoutKey& key, const IndexNode& node, std::string_view path,
                              LayoutRect rect, std::optional<ColorMode> colorMode, double scale);
  // Draws and indexes a finished layout of `rect`, as `render` does after laying out.
  static TreemapRender drawn(const TreemapLayoutKey& key, TreemapLayoutSnapshot snapshot, LayoutRect rect,
                             std::optional<ColorMode> colorMode, double scale);
  // This render's tiles, laid out in `rect`, drawn again in the colours of `newKey` (same tiles);
  // the legend and picture are new, everything else is shared.
  TreemapRender redrawn(TreemapLayoutKey newKey, LayoutRect rect, double scale) const;
  // A render of finished parts, without an interaction index, under fresh tokens.
  static TreemapRender withoutIndex(TreemapLayoutKey key, std::vector<Leaf> leaves, std::vector<Container> containers,
                                    std::shared_ptr<const PointSizedImage> bitmap,
                                    std::vector<SemanticColorDescriptor> legendEntries);

  // This render under another key; everything else, retained data included, unchanged.
  TreemapRender withKey(TreemapLayoutKey newKey) const;
  // A copy whose every leaf carries the fact of its path, when that fact agrees with the leaf in
  // path, kind and current size; other leaves (and the free-space tile always) carry none.
  TreemapRender applyingDeltaTreemapFacts(const DeltaTreemapFacts& facts) const;
  // Whether every tile but the free-space and other-used-space ones carries a Growth fact.
  bool allLeavesHaveDeltaFacts() const;

  // Equal keys, tiles, frames and legends, and the very same picture.
  friend bool operator==(const TreemapRender& a, const TreemapRender& b) {
    return a.key == b.key && *a.leaves == *b.leaves && *a.containers == *b.containers &&
           *a.legendEntries == *b.legendEntries && a.bitmap == b.bitmap;
  }
};

}  // namespace quorrel
