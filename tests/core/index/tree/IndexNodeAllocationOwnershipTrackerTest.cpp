/*
 * Checks the running totals a tracker keeps for the nodes and child maps a tree under construction
 * allocates beyond a reference tree. Each test records nodes, replacements, rebuilds or copies,
 * then compares the whole shape, whose numbers are nodes, map capacity, maps and map bytes.
 * Ownership decides whether a map is subtracted when its node goes, so the tests check it beside
 * the totals.
 */
#include "core/index/tree/IndexNodeAllocationOwnershipTracker.h"

#include <gtest/gtest.h>

#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;
using Shape = IndexNodeAllocationShape;

IndexNode directoryWith(const std::string& name, int children) {
  IndexNode node = directory(name);
  // Room is reserved up front, but the capacity may exceed the count, so tests read it back from
  // the node instead of assuming it.
  node.mutableStorage().mutableChildren().reserve(static_cast<std::size_t>(children));
  for (int index = 0; index < children; ++index) {
    node.addChild(file("c" + std::to_string(index), 1));
  }
  return node;
}

// Covers the map alone, without the node, so expected shapes give the node count by hand and add
// this to it.
Shape mapOf(const IndexNode& node) { return Shape::childMapOf(node); }

TEST(IndexNodeAllocationOwnershipTrackerTest, RecordingANodeCountsItsMapOnlyWhenAsked) {
  IndexNodeAllocationOwnershipTracker tracker;
  tracker.recordNode(directory("empty"), true);
  EXPECT_EQ(tracker.shape(), (Shape{1, 0, 0, 0}));

  const IndexNode three = directoryWith("three", 3);
  // Only the directory itself is counted, not its three children: the node count goes from 1 to 2.
  tracker.recordNode(three, true);
  const std::uint64_t capacity = three.children().capacity();
  EXPECT_EQ(tracker.shape(), (Shape{2, capacity, 1, static_cast<std::uint64_t>(estimatedChildDictionaryBytes(static_cast<std::int64_t>(capacity)))}));
  EXPECT_TRUE(tracker.ownsChildMap(three));

  // A node recorded as new counts alike, and owns its map when it has one.
  const IndexNode two = directoryWith("two", 2);
  tracker.recordNewNode(two);
  tracker.recordNewNode(directory("none"));
  EXPECT_EQ(tracker.shape(), (Shape{4, 0, 0, 0}.adding(mapOf(three)).adding(mapOf(two))));
  EXPECT_TRUE(tracker.ownsChildMap(two));
  EXPECT_EQ(tracker.childMapOwnerCount(), 2U);
  tracker.recordReplacement(two, std::nullopt);
  EXPECT_FALSE(tracker.ownsChildMap(two));
  EXPECT_EQ(tracker.shape(), (Shape{1, 0, 0, 0}.adding(mapOf(three))));  // its two leaves leave with it
}

TEST(IndexNodeAllocationOwnershipTrackerTest, ReplacingTheReferenceTreesOwnNodeSubtractsNoNodes) {
  IndexNodeAllocationOwnershipTracker tracker;
  const IndexNode shared = directoryWith("d", 2);
  // Starts from ten nodes, so that a wrong subtraction shows up as a smaller total.
  tracker.apply({{}, {10, 0, 0, 0}});
  tracker.recordReplacement(shared, shared);
  EXPECT_EQ(tracker.shape(), (Shape{10, 0, 0, 0}));  // nothing owned, nothing subtracted

  // A subtree counts its leaves too: 10 + 1 directory + 2 files = 13.
  tracker.recordSubtree(shared);
  EXPECT_EQ(tracker.shape(), (Shape{13, 0, 0, 0}.adding(mapOf(shared))));
  tracker.recordReplacement(shared, shared);
  EXPECT_EQ(tracker.shape(), (Shape{13, 0, 0, 0}));  // the owned map leaves, the shared nodes stay
  // With no reference node the three nodes do leave, 13 - 3 = 10; the map went in the step before
  // and must not be subtracted twice.
  tracker.recordReplacement(shared, std::nullopt);
  EXPECT_EQ(tracker.shape(), (Shape{10, 0, 0, 0}));
}

TEST(IndexNodeAllocationOwnershipTrackerTest, RebuildingADirectoryMovesItsNodeAndMaps) {
  IndexNodeAllocationOwnershipTracker tracker;
  tracker.apply({{}, {5, 0, 0, 0}});
  const IndexNode old = directory("d");
  const IndexNode rebuilt = directory("d");
  // The old node is not the reference tree's, so it leaves as the rebuilt one comes in: 5 - 1 + 1
  // = 5.
  tracker.recordRebuiltNode(old, std::nullopt, rebuilt);
  EXPECT_EQ(tracker.shape(), (Shape{5, 0, 0, 0}));
  // Here the old node belongs to the reference tree and stays uncounted, so the rebuilt one only
  // adds: 5 + 1 = 6.
  tracker.recordRebuiltNode(old, old, rebuilt);
  EXPECT_EQ(tracker.shape(), (Shape{6, 0, 0, 0}));

  const IndexNode withMap = directoryWith("m", 2);
  tracker.recordRebuiltNode(rebuilt, std::nullopt, withMap);
  EXPECT_EQ(tracker.shape(), (Shape{6, 0, 0, 0}.adding(mapOf(withMap))));
  EXPECT_TRUE(tracker.ownsChildMap(withMap));
}

TEST(IndexNodeAllocationOwnershipTrackerTest, ACopiedEntryTakesOverTheMapItShares) {
  IndexNodeAllocationOwnershipTracker tracker;
  const IndexNode old = directoryWith("d", 2);
  tracker.recordNode(old, true);
  IndexNode copy = old;
  // Gives the copy a node of its own while the child map stays shared, so the map must be counted
  // once and change owner.
  copy.makeUnique();
  tracker.recordCopiedNode(old, std::nullopt, copy);
  EXPECT_EQ(tracker.shape(), (Shape{1, 0, 0, 0}.adding(mapOf(old))));
  EXPECT_FALSE(tracker.ownsChildMap(old));
  EXPECT_TRUE(tracker.ownsChildMap(copy));

  tracker.reset();
  EXPECT_EQ(tracker.shape(), Shape{});
  EXPECT_EQ(tracker.childMapOwnerCount(), 0U);
}

// Nothing has been recorded, so removing one file would take the node count from 0 to -1. The
// tracker is built inside the statement because that runs in a child process.
TEST(IndexNodeAllocationOwnershipTrackerDeathTest, ACounterBelowZeroStopsTheProcess) {
  EXPECT_DEATH(
      {
        IndexNodeAllocationOwnershipTracker tracker;
        tracker.recordReplacement(file("f", 1), std::nullopt);
      },
      "allocation tracker below zero");
}

}  // namespace
}  // namespace quorrel
