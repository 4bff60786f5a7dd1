/*
 * Answers membership for a set that holds either path strings or sorted node pointers of one tree.
 * In a set of nodes, a lookup follows the path's names down from the root and then searches for
 * the pointer it reached. Two sets over the same root and root path are compared by pointers,
 * others by paths. Binary search, size and equality all rely on `ofNodes` having sorted the nodes
 * and removed repeats.
 */
#include "Quorrel/search/InvestigationPathSet.h"

#include <algorithm>

#include "core/analysis/IndexSubtreeWalk.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

InvestigationPathSet InvestigationPathSet::ofNodes(IndexNode root, std::string rootPath,
                                                   std::vector<const IndexNodeStorage*> nodes) {
  InvestigationPathSet set;
  std::ranges::sort(nodes);
  nodes.erase(std::ranges::unique(nodes).begin(), nodes.end());
  set.nodes_ = std::move(nodes);
  set.root_ = std::move(root);
  set.rootPath_ = std::move(rootPath);
  return set;
}

bool InvestigationPathSet::insert(std::string path) {
  requireInvariant(!root_, "paths are added only to a set of paths");
  return paths_.insert(std::move(path)).second;
}

bool InvestigationPathSet::contains(std::string_view path) const {
  // A set made from an empty node list also falls through to `paths_`, which is empty there, so
  // the answer is false.
  if (!nodes_.empty()) {
    return containsNode(nodeAt(path));
  }
  return paths_.contains(path);
}

bool InvestigationPathSet::containsNode(const IndexNodeStorage* node) const {
  return node != nullptr && std::ranges::binary_search(nodes_, node);
}

// A child's path is its parent's, "/" unless the parent's ends in one, and its name; names hold
// no "/" and are never empty, so a path leads to at most one node.
const IndexNodeStorage* InvestigationPathSet::nodeAt(std::string_view path) const {
  if (!path.starts_with(rootPath_)) {
    return nullptr;
  }
  path.remove_prefix(rootPath_.size());
  std::optional<IndexNodeView> node = *root_;
  if (path.empty()) {
    return &node->storage();
  }
  if (!rootPath_.ends_with('/')) {
    // Keeps the match to whole names: under the root "/data", "/data/x" goes on with "x", while
    // "/database" leaves "base" and is refused.
    if (!path.starts_with('/')) {
      return nullptr;
    }
    path.remove_prefix(1);
  }
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    // A doubled or trailing slash gives an empty name: "/data/x/" finds "x", then has nothing left
    // to look up.
    if (name.empty()) {
      return nullptr;
    }
    node = node->children().find(name);
    if (!node) {
      return nullptr;
    }
    if (slash == std::string_view::npos) {
      return &node->storage();
    }
    path.remove_prefix(slash + 1);
  }
}

bool InvestigationPathSet::isWithin(const InvestigationPathSet& other) const {
  if (nodes_.empty()) {
    return std::ranges::all_of(paths_, [&other](const std::string& path) { return other.contains(path); });
  }
  // Only a set of nodes of another tree gets here: its paths are found by walking its tree.
  IndexSubtreeWalk walk(*root_, rootPath_);
  std::size_t found = 0;
  while (const std::optional<IndexNodeView> node = walk.next()) {
    if (containsNode(&node->storage())) {
      if (!other.contains(walk.path())) {
        return false;
      }
      ++found;
    }
  }
  // A node the walk did not meet has no path to test, so the answer is true only when all were
  // found.
  return found == nodes_.size();
}

bool operator==(const InvestigationPathSet& left, const InvestigationPathSet& right) {
  if (left.size() != right.size()) {
    return false;
  }
  const bool sameTree = !left.nodes_.empty() && !right.nodes_.empty() && left.root_->isSameNode(*right.root_) &&
                        left.rootPath_ == right.rootPath_;
  if (sameTree) {
    return left.nodes_ == right.nodes_;
  }
  // Sizes are equal and neither side holds repeats, so containment one way proves equality. When
  // only one side holds strings, that side is iterated, which spares a tree walk.
  return left.nodes_.empty() ? left.isWithin(right) : right.isWithin(left);
}

}  // namespace quorrel
