#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeStorage.h"

namespace quorrel {

// Helpers the treemap, sunburst and icicle engines share. Pure; any thread.

// Orders nodes by size, largest first; nodes of equal size keep their order in `nodes`.
void sortNodesBySizeDescending(std::span<const IndexNodeStorage*> nodes);
void sortNodesBySizeDescending(std::span<IndexNode> nodes);

// The path of the child `name` of the folder at `parent`: one "/" between them, whatever the
// name (an empty name still makes a path of its own, so its tile or slice never takes the
// folder's).
std::string layoutChildPath(std::string_view parent, std::string_view name);

// A layout tree is any tree whose nodes carry an identifier, a weight and a range `children` of
// nodes of the same type (the sunburst's and the icicle's trees).
template <typename Node>
concept LayoutTreeNode = requires(const Node& node) {
  { node.children.begin() };
  { node.children.end() };
};

// 0 for a node without children, else 1 + the deepest child's depth.
template <LayoutTreeNode Node>
std::size_t layoutTreeDepth(const Node& node) {
  std::size_t deepest = 0;
  bool any = false;
  for (const Node& child : node.children) {
    deepest = std::max(deepest, layoutTreeDepth(child));
    any = true;
  }
  return any ? deepest + 1 : 0;
}

// The nodes of the tree, `node` included.
template <LayoutTreeNode Node>
std::size_t layoutTreeNodeCount(const Node& node) {
  std::size_t count = 1;
  for (const Node& child : node.children) {
    count += layoutTreeNodeCount(child);
  }
  return count;
}

}  // namespace quorrel
