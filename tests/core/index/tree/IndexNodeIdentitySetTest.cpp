/*
 * Exercises a set that tells nodes apart by the address of their storage, not by name or size, and
 * holds a reference to each node it lists. Nodes enter through insert, which reports whether the
 * node was new, or through insertNew, which puts off the filing. The vectors of handles keep the
 * storages alive for lookups, and isUniquelyReferenced shows whether some set still holds a node.
 */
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
  // The temporary lives until this statement ends, alongside nodes[7], so the two storages cannot
  // share an address.
  EXPECT_FALSE(set.contains(&testing::file("f7", 7).storage())) << "an equal node is another node";
  for (std::size_t index = 0; index < nodes.size(); index += 3) {
    EXPECT_TRUE(set.erase(&nodes[index].storage()));
  }
  EXPECT_FALSE(set.erase(&nodes[0].storage()));
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    EXPECT_EQ(set.contains(&nodes[index].storage()), index % 3 != 0) << index;
  }
  // Indices 0, 3 and so on up to 999 are 334 nodes, and 1000 - 334 leaves 666; the failed second
  // erase of node 0 must not count.
  EXPECT_EQ(set.size(), 666U);

  EXPECT_FALSE(nodes[1]->isUniquelyReferenced()) << "the set holds what it lists";
  EXPECT_TRUE(nodes[0]->isUniquelyReferenced()) << "a node taken out is let go";
  // Copied before the clear, so that afterwards the copy alone, besides the vector, keeps nodes[1]
  // from being uniquely referenced.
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

TEST(IndexNodeIdentitySetTest, NodesAddedAsNewAreHeldAndFoundLikeOthersThroughEveryReadAndEdit) {
  // New nodes wait to be filed; each read or edit files them first, among nodes filed already.
  std::vector<IndexNode> nodes;
  for (int index = 0; index < 300; ++index) {
    nodes.push_back(testing::file("n" + std::to_string(index), index));
  }
  IndexNodeIdentitySet set;
  for (std::size_t index = 0; index < 100; ++index) {
    EXPECT_TRUE(set.insert(nodes[index]));
  }
  for (std::size_t index = 100; index < 300; ++index) {
    set.insertNew(nodes[index]);
  }
  // 100 inserted plus 200 added as new: waiting nodes count in the size.
  EXPECT_EQ(set.size(), 300U);
  EXPECT_FALSE(nodes[250]->isUniquelyReferenced()) << "a waiting node is held";
  const IndexNodeIdentitySet copy = set;
  EXPECT_TRUE(copy.contains(&nodes[299].storage()));
  EXPECT_TRUE(set.erase(&nodes[200].storage()));
  EXPECT_FALSE(nodes[200]->isUniquelyReferenced()) << "the copy still holds it";
  EXPECT_FALSE(set.insert(nodes[150])) << "a filed new node is in the set";
  for (std::size_t index = 0; index < nodes.size(); ++index) {
    EXPECT_EQ(set.contains(&nodes[index].storage()), index != 200) << index;
  }

  // Nothing reads or edits this set between insertNew and clear, so the node is still waiting when
  // it is dropped.
  IndexNodeIdentitySet waiting;
  waiting.insertNew(nodes[0]);
  waiting.clear();
  EXPECT_EQ(waiting.size(), 0U);
  EXPECT_FALSE(waiting.contains(&nodes[0].storage())) << "clearing lets go of waiting nodes too";
}

TEST(IndexNodeIdentitySetDeathTest, ANodeAddedAsNewThatIsInTheSetStopsTheProcessWhenFiled) {
  const IndexNode node = testing::file("f", 1);
  // The duplicate goes in through insertNew, and the contains call then forces the filing that
  // finds it.
  EXPECT_DEATH(
      {
        IndexNodeIdentitySet set;
        set.insert(node);
        set.insertNew(node);
        static_cast<void>(set.contains(&node.storage()));
      },
      "in the set already");
}

}  // namespace
}  // namespace quorrel
