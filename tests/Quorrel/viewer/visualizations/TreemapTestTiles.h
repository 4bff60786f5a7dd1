#pragma once

#include <string>
#include <vector>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"

namespace quorrel {

// Laid-out tiles for the treemap view's tests: a path (its last component as the name), a kind
// and a rect in points.
inline TreemapLayoutSnapshot::LaidOutLeaf treemapTestLeaf(std::string path, LayoutRect rect,
                                                          NodeKind kind = NodeKind::file, std::int64_t size = 4096) {
  TreemapLayoutSnapshot::LaidOutLeaf leaf;
  const auto slash = path.rfind('/');
  leaf.name = NodeName(slash == std::string::npos ? path : path.substr(slash + 1));
  leaf.path = std::move(path);
  leaf.rect = rect;
  leaf.kind = kind;
  leaf.currentSize = size;
  return leaf;
}

inline TreemapLayoutSnapshot::LaidOutLeaf treemapTestCapacityLeaf(bool free, LayoutRect rect, std::int64_t size) {
  auto leaf = treemapTestLeaf(std::string(free ? TreemapLayoutEngine::freeSpacePath : TreemapLayoutEngine::unscannedSpacePath),
                              rect, NodeKind::file, size);
  leaf.name = NodeName(free ? TreemapLayoutEngine::freeSpaceName : TreemapLayoutEngine::unscannedSpaceName);
  leaf.depth = free ? -1 : -2;
  return leaf;
}

}  // namespace quorrel
