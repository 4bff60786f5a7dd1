/*
 * Checks the shared helpers that order nodes by size and measure a tree's depth and node count.
 */
#include "Quorrel/layout/LayoutTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

// The measuring helpers accept this local type, so they do not depend on the index node class.
struct TreeNode {
  std::string id;
  double weight = 0;
  std::vector<TreeNode> children;
};

TEST(LayoutTree, SortsBySizeLargestFirstKeepingTiesInInputOrder) {
  std::vector<IndexNode> nodes;
  for (auto [name, size] : std::vector<std::pair<const char*, std::int64_t>>{{"a", 100}, {"b", 300}, {"c", 100}, {"d", 0}}) {
    nodes.emplace_back(name, size, Timestamp{}, NodeKind::file, std::nullopt);
  }
  sortNodesBySizeDescending(nodes);
  std::vector<std::string> names;
  for (const IndexNode& node : nodes) {
    names.emplace_back(node.name());
  }
  // a and c both have size 100 and must stay in input order, which an unstable sort would not
  // guarantee.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c", "d"}));
}

TEST(LayoutTree, MeasuresDepthAndNodeCount) {
  const TreeNode leaf{"leaf", 1, {}};
  const TreeNode twoLeaves{"root", 2, {leaf, leaf}};
  const TreeNode chain{"a", 1, {TreeNode{"b", 1, {TreeNode{"c", 1, {}}}}}};
  // Depth counts the steps below the root, so a leaf is 0, whereas the node count includes the
  // root. The last two trees both have three nodes but depths of 1 and 2.
  EXPECT_EQ(layoutTreeDepth(leaf), 0u);
  EXPECT_EQ(layoutTreeNodeCount(leaf), 1u);
  EXPECT_EQ(layoutTreeDepth(twoLeaves), 1u);
  EXPECT_EQ(layoutTreeNodeCount(twoLeaves), 3u);
  EXPECT_EQ(layoutTreeDepth(chain), 2u);
  EXPECT_EQ(layoutTreeNodeCount(chain), 3u);
}

}  // namespace
}  // namespace quorrel
