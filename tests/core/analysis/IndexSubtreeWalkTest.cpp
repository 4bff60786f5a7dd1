/*
 * Checks the subtree walk against a plain recursive listing of the same random tree, in both
 * orders and for root paths with and without a final slash. Each round draws a tree, lists the
 * expected paths, then steps the walk alongside that list. The generator has a fixed seed, so a
 * failing round can be run again with the same trees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/analysis/IndexSubtreeWalk.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using testing::directoryNode;
using testing::indexFileNode;

void listInPreOrder(IndexNodeView node, const std::string& path, bool reversed, std::vector<std::string>& paths) {
  paths.push_back(path);
  std::vector<IndexNodeView> children(node.children().begin(), node.children().end());
  if (reversed) {
    std::ranges::reverse(children);
  }
  for (const IndexNodeView child : children) {
    // A path that already ends in a slash gets no second one: the root "/" gives "/f1", not
    // "//f1".
    listInPreOrder(child, path.ends_with('/') ? path + std::string(child.name()) : path + "/" + std::string(child.name()),
                   reversed, paths);
  }
}

IndexNode randomTree(std::mt19937& random, int depth) {
  IndexNode directory = directoryNode("d" + std::to_string(random() % 100));
  for (int count = static_cast<int>(random() % 5); count > 0; --count) {
    const std::string name = (random() % 2 == 0 ? "f" : "much-longer-name-") + std::to_string(random() % 50);
    if (directory.children().find(name).has_value()) {
      continue;
    }
    if (depth < 5 && random() % 3 == 0) {
      IndexNode child = randomTree(random, depth + 1);
      // The drawn subtree has a "d" name of its own, so it goes under a directory with the name
      // just found free; one recursion thus adds two levels.
      directory.addChild(directoryNode(name, {child}));
    } else {
      directory.addChild(indexFileNode(name, 1));
    }
  }
  return directory;
}

TEST(IndexSubtreeWalk, VisitsInNameOrderOrItsReverseAndBuildsAnyPathAskedFor) {
  std::mt19937 random(7);
  for (int round = 0; round < 100; ++round) {
    const IndexNode root = randomTree(random, 0);
    const bool reversed = round % 2 == 1;
    for (const std::string& rootPath : {std::string("/scan/root"), std::string("/"), std::string("/scan/")}) {
      std::vector<std::string> expected;
      listInPreOrder(root, rootPath, reversed, expected);
      const unsigned every = 1 + static_cast<unsigned>(round % 4);  // ask for some paths only
      IndexSubtreeWalk walk(root, rootPath,
                            reversed ? IndexSubtreeWalk::Order::reversed : IndexSubtreeWalk::Order::byName);
      std::size_t index = 0;
      while (walk.next()) {
        ASSERT_LT(index, expected.size());
        // Leaving some paths out shows that a path comes out right even when those of the steps
        // before it were not asked for.
        if (index % every == 0 || random() % 3 == 0) {
          ASSERT_EQ(walk.path(), expected[index]) << "round " << round;
        }
        ++index;
      }
      EXPECT_EQ(index, expected.size());
      EXPECT_FALSE(walk.next().has_value());
    }
  }
}

}  // namespace
}  // namespace quorrel
