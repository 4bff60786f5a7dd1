/*
 * Copies an index subtree, cut off at a depth, into a weighted tree keyed by path and has
 * IcicleLayout turn that tree into boxes. The same walk records kind and name under each path, so
 * a box's id finds its entry in the map.
 */
#include "Quorrel/layout/IcicleLayoutEngine.h"

#include "Quorrel/layout/LayoutTree.h"

namespace quorrel {

namespace {

void buildIcicleTree(const IndexNodeStorage& node, IcicleLayoutEngine::Tree& tree, std::int64_t maxDepth,
                     IcicleLayoutEngine::BoxInfoMap& info) {
  // A repeated path overwrites the earlier entry, while the tree keeps a node for each.
  info.insert_or_assign(tree.id, IcicleLayoutEngine::BoxInfo{node.kind(), std::string(node.name())});
  tree.weight = static_cast<double>(node.size());
  // At the cut-off the node keeps its full size as weight, though its children are left out.
  if (maxDepth < 1 || node.children().empty()) {
    return;
  }
  std::vector<const IndexNodeStorage*> ordered;
  ordered.reserve(node.children().size());
  for (const IndexNodeView child : node.children()) {
    ordered.push_back(&child.storage());
  }
  sortNodesBySizeDescending(ordered);
  // Sized once before the recursion, so references to the children stay valid.
  tree.children.resize(ordered.size());
  for (std::size_t index = 0; index < ordered.size(); ++index) {
    // The id comes first: the recursion uses it as map key and path prefix.
    tree.children[index].id = layoutChildPath(tree.id, ordered[index]->name());
    buildIcicleTree(*ordered[index], tree.children[index], maxDepth - 1, info);
  }
}

}  // namespace

std::pair<IcicleLayoutEngine::Tree, IcicleLayoutEngine::BoxInfoMap> IcicleLayoutEngine::buildTree(
    const IndexNode& node, std::string_view path, std::int64_t maxDepth) {
  Tree tree{std::string(path), 0, {}};
  BoxInfoMap info;
  buildIcicleTree(node.storage(), tree, maxDepth, info);
  return {std::move(tree), std::move(info)};
}

void IcicleLayoutEngine::placeBoxes(const Tree& tree, std::int64_t depth, double x, double width, double rowHeight,
                                    double minY, std::vector<IcicleLaidOutBox>& boxes) {
  IcicleLayout::place(tree, depth, x, width, rowHeight, minY, boxes);
}

std::pair<std::vector<IcicleLaidOutBox>, IcicleLayoutEngine::BoxInfoMap> IcicleLayoutEngine::layout(
    const IndexNode& node, std::string_view path, std::int64_t maxDepth, const LayoutRect& rect) {
  auto [tree, info] = buildTree(node, path, maxDepth);
  std::vector<IcicleLaidOutBox> boxes = IcicleLayout::layout(tree, rect);
  return {std::move(boxes), std::move(info)};
}

}  // namespace quorrel
