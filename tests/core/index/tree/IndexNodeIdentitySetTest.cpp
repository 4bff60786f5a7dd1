#include "core/index/tree/IndexNodeIdentitySet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

TEST(IndexNodeIdentitySetTest, KeepsEveryNodeFindableThroughGrowthAndRemovalsAndHoldsItsStorage) {
  // Enough nodes to grow the table several times; every third taken out, which shifts the
  // collision runs behind them.
  std::vector<IndexNode> nodes;
  for (int index = 0; index < 1000; ++index) {
    nodes.push_back(testing::file("f" + std::to_string(index), index));
  }
  IndexNodeIdentitySet set;
  for (const IndexNode& node : nodes) {
    EXPECT_TRUE(set.insert(node));
  }
  EXPECT_FALSE(set.insert(IndexNode(nodes[7]))) << "a second handle of one storage is the same node";
  EXPECT_FALSE(set.contains(&testing::file("f7", 7).storage())) << "an equal node is another node";
  for (std::size_t index = 0; index < nodes.size(); index += 3) {
    EXPECT_TRUE(set.erase(&nodes[index].storage()));
  }
  EXPECT_FALSE(set.erase(&nodes[0].storage()));
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    EXPECT_EQ(set.contains(&nodes[index].storage()), index % 3 != 0) << index;
  }
  EXPECT_EQ(set.size(), 666U);

  EXPECT_FALSE(nodes[1]->isUniquelyReferenced()) << "the set holds what it lists";
  EXPECT_TRUE(nodes[0]->isUniquelyReferenced()) << "a node taken out is let go";
  const IndexNodeIdentitySet copy = set;
  set.clear();
  EXPECT_EQ(set.size(), 0U);
  EXPECT_FALSE(set.contains(&nodes[1].storage()));
  EXPECT_TRUE(copy.contains(&nodes[1].storage()));
  EXPECT_FALSE(nodes[1]->isUniquelyReferenced()) << "a copy holds its own references";
  EXPECT_TRUE(set.insert(nodes[1])) << "a cleared set takes nodes again";
  EXPECT_TRUE(set.contains(&nodes[1].storage()));
  EXPECT_FALSE(set.contains(&nodes[2].storage()));
}

}  // namespace
}  // namespace quorrel
