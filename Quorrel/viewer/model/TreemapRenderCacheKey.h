#pragma once

#include "Quorrel/layout/TreemapLayoutKey.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// What a cached treemap render answers: the zoomed subtree itself and every view parameter, but
// not the root path or index version, so a new index that keeps the subtree's node finds the old
// render. The key holds the node, not its address: a freed subtree's address can be handed to
// another node, which must never match.
struct TreemapRenderCacheKey {
  IndexNode subtree;
  TreemapLayoutKey view;  // rootPath empty, indexVersion 0

  static TreemapRenderCacheKey of(const IndexNode& subtree, TreemapLayoutKey layoutKey) {
    layoutKey.rootPath.clear();
    layoutKey.indexVersion = 0;
    return {subtree, std::move(layoutKey)};
  }

  friend bool operator==(const TreemapRenderCacheKey& a, const TreemapRenderCacheKey& b) {
    return a.subtree.isSameNode(b.subtree) && a.view == b.view;
  }
};

}  // namespace quorrel
