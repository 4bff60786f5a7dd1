/*
 * Turns a subtree of the index into sunburst slices in two passes. A recursive walk first copies
 * the nodes into a weighted tree and records each node's facts in a map; `SunburstLayout` then
 * gives every tree node its arc and ring. The path string joins the two results: a slice's id is
 * the key of its facts. Colour facts are picked from a map entry by colour mode, without going
 * back to the index.
 */
#include "Quorrel/layout/SunburstLayoutEngine.h"

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LayoutTree.h"

namespace quorrel {

namespace {

// The caller sets `tree.id` first, as it is both the map key and the prefix of the children's
// paths; the call fills in the weight and the children.
void buildSunburstTree(const IndexNodeStorage& node, SunburstLayoutEngine::Tree& tree, std::int64_t maxDepth,
                       std::int64_t hierarchyDepth, const std::optional<std::string>& topFolder,
                       SunburstLayoutEngine::SliceInfoMap& info) {
  const std::string_view name = node.name();
  // A name of 8 bytes under a top folder of 3 counts 11; without a top folder only the name
  // counts.
  const std::int64_t sharedBytes =
      static_cast<std::int64_t>(name.size() + (topFolder ? topFolder->size() : 0));
  info.insert_or_assign(tree.id, SunburstLayoutEngine::SliceInfo{node.kind(), std::string(name), topFolder,
                                                                 hierarchyDepth, node.mtime(), sharedBytes});
  tree.weight = static_cast<double>(node.size());
  // A node at the depth limit keeps its whole size as weight but gets no children. With `maxDepth`
  // 1 the children are reached with 0 and stop here; 0 or less gives the root alone.
  if (maxDepth < 1 || node.children().empty()) {
    return;
  }
  std::vector<const IndexNodeStorage*> ordered;
  ordered.reserve(node.children().size());
  for (const IndexNodeView child : node.children()) {
    ordered.push_back(&child.storage());
  }
  // Only pointers are sorted, so the index keeps its own child order.
  sortNodesBySizeDescending(ordered);
  // Sized once before the recursion, so the `childTree` references stay valid while the subtrees
  // are filled.
  tree.children.resize(ordered.size());
  for (std::size_t index = 0; index < ordered.size(); ++index) {
    const IndexNodeStorage& child = *ordered[index];
    SunburstLayoutEngine::Tree& childTree = tree.children[index];
    childTree.id = layoutChildPath(tree.id, child.name());
    // The top folder is chosen on the step down from depth 0 and inherited below it: for a root's
    // child `a` holding `b`, both get `a`. A walk started at a greater depth passes on the
    // caller's value.
    const std::optional<std::string> childTopFolder =
        hierarchyDepth == 0 ? std::optional<std::string>(child.name()) : topFolder;
    buildSunburstTree(child, childTree, maxDepth - 1, hierarchyDepth + 1, childTopFolder, info);
  }
}

}  // namespace

SemanticColorFacts SunburstLayoutEngine::SliceInfo::semanticColorFacts(SemanticColorMode mode,
                                                                      std::optional<std::string_view> path) const {
  SemanticColorFacts facts;
  switch (mode) {
    case SemanticColorMode::fileKind:
      facts.fileKindCategory = path ? FileKindPalette::categoryForBundlePath(name, kind, *path)
                                    : FileKindPalette::category(name, kind, name);
      break;
    case SemanticColorMode::topFolder:
      facts.topFolder = topFolder;
      break;
    case SemanticColorMode::hierarchyDepth:
      facts.hierarchyDepth = hierarchyDepth;
      break;
    case SemanticColorMode::modifiedAge:
      facts.modifiedAt = modifiedAt;
      break;
    // The item has no fact for these modes, so the result stays as default-constructed.
    case SemanticColorMode::growthDelta:
    case SemanticColorMode::recentWatchActivity:
      break;
  }
  return facts;
}

std::pair<SunburstLayoutEngine::Tree, SunburstLayoutEngine::SliceInfoMap> SunburstLayoutEngine::buildTree(
    const IndexNode& node, std::string_view path, std::int64_t maxDepth, std::int64_t hierarchyDepth,
    std::optional<std::string> topFolder) {
  Tree tree{std::string(path), 0, {}};
  SliceInfoMap info;
  buildSunburstTree(node.storage(), tree, maxDepth, hierarchyDepth, topFolder, info);
  return {std::move(tree), std::move(info)};
}

void SunburstLayoutEngine::placeSlices(const std::string& id, std::span<const Tree> children, std::int64_t ringDepth,
                                       std::vector<SunburstLaidOutSlice>& slices, double startAngle, double endAngle,
                                       double thickness) {
  SunburstLayout::place(id, children, ringDepth, slices, startAngle, endAngle, thickness);
}

std::pair<std::vector<SunburstLaidOutSlice>, SunburstLayoutEngine::SliceInfoMap> SunburstLayoutEngine::layout(
    const IndexNode& node, std::string_view path, std::int64_t maxDepth, const LayoutRect& rect) {
  // Starting at depth 0 without a top folder makes the children of `node` the top folders, and
  // keeps each item's hierarchy depth equal to its slice's ring number.
  auto [tree, info] = buildTree(node, path, maxDepth, 0, std::nullopt);
  std::vector<SunburstLaidOutSlice> slices = SunburstLayout::layout(tree, rect);
  return {std::move(slices), std::move(info)};
}

}  // namespace quorrel
