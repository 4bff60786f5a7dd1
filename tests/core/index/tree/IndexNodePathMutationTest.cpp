/*
 * Exercises path edits on an immutable tree: insert and remove take a root and return a new one,
 * leaving the given root as it was. A result also carries the subtree the edit pushed out, if one
 * was, and the change in the rebuilt child maps. The helpers build an item from its path and walk
 * a root down a path, so the tests can compare nodes of the earlier and later versions. Sizes and
 * file counts must stay the sums over the tree after each edit.
 */
#include "core/index/tree/IndexNodePathMutation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/core/index/tree/IndexTestSupport.h"
#include "core/index/tree/IndexNodeStorageAllocator.h"
#include "core/index/tree/ScanComponentNamePool.h"

namespace quorrel {
namespace {

using testing::at;
using testing::directory;
using testing::file;

// Items carry the date 500, which directories created on the way must take over. Identity and name
// pool start out empty; a test that needs one sets it on the returned value.
IndexNodePathMutation::Insertion insertion(const std::vector<std::string>& components, std::int64_t size,
                                           NodeKind kind = NodeKind::file) {
  return {components, 0, size, at(500), kind, std::nullopt, nullptr};
}

// Walks down one component at a time and stops at the first that is missing. An empty path gives
// the root itself.
std::optional<IndexNodeView> nodeAt(const IndexNode& root, const std::vector<std::string>& components) {
  std::optional<IndexNodeView> current = root;
  for (const std::string& component : components) {
    current = current->children().find(component);
    if (!current) {
      return std::nullopt;
    }
  }
  return current;
}

// For paths a test relies on: a missing node fails the test by an exception instead of
// dereferencing an empty optional.
IndexNodeView existingNode(const IndexNode& root, const std::vector<std::string>& components) {
  const std::optional<IndexNodeView> found = nodeAt(root, components);
  if (!found) {
    throw std::runtime_error("no node at the path");
  }
  return *found;
}

TEST(IndexNodePathMutationTest, InsertingCreatesMissingDirectoriesWithTheItemsDate) {
  const std::vector<std::string> path{"d1", "d2", "f"};
  const IndexNode empty = directory("root");
  const auto result = IndexNodePathMutation::insert(insertion(path, 70), empty, std::nullopt, nullptr);
  // The created directories add no size of their own, so the root holds just the file's 70.
  EXPECT_EQ(result.root.size(), 70);
  EXPECT_EQ(result.root.fileCount(), 1);
  EXPECT_FALSE(result.discardedSubtree.has_value());
  const std::optional<IndexNodeView> d2 = nodeAt(result.root, {"d1", "d2"});
  ASSERT_TRUE(d2.has_value());
  EXPECT_EQ(d2->kind(), NodeKind::directory);
  EXPECT_EQ(d2->mtime(), at(500));
  EXPECT_EQ(existingNode(result.root, {"d1"}).mtime(), at(500));
  EXPECT_EQ(empty.children().size(), 0U);  // the given node is never changed

  // Maps: the root's old (none) and new map, plus the two created directories' maps (whose room
  // depends on where their blocks lie).
  EXPECT_EQ(result.rebuiltDictionaryChange.removed, IndexNodeAllocationShape{});
  EXPECT_EQ(result.rebuiltDictionaryChange.added,
            IndexNodeAllocationShape::childMapOf(*d2)
                .adding(IndexNodeAllocationShape::childMapOf(existingNode(result.root, {"d1"})))
                .adding(IndexNodeAllocationShape::childMapOf(result.root)));
}

TEST(IndexNodePathMutationTest, UpdatingAFileMovesAncestorSizesByTheDifference) {
  const std::vector<std::string> path{"d1", "d2", "f"};
  const IndexNode first = IndexNodePathMutation::insert(insertion(path, 70), directory("root"), std::nullopt, nullptr).root;
  auto update = insertion(path, 20);
  update.filesystemIdentity = HardlinkID{1, 2};
  const auto result = IndexNodePathMutation::insert(update, first, std::nullopt, nullptr);
  // A file over a file of the same name is an update, not a replacement, so no subtree is handed
  // back even though the size and identity change.
  EXPECT_FALSE(result.discardedSubtree.has_value());
  EXPECT_EQ(result.root.size(), 20);
  EXPECT_EQ(result.root.fileCount(), 1);
  // The difference is 20 - 70 = -50, and each ancestor goes from 70 to 20.
  EXPECT_EQ(existingNode(result.root, {"d1"}).size(), 20);
  EXPECT_EQ(existingNode(result.root, path).filesystemIdentity(), (HardlinkID{1, 2}));
  EXPECT_EQ(first.size(), 70);  // the earlier version keeps its sizes
  EXPECT_EQ(existingNode(first, path).size(), 70);
}

TEST(IndexNodePathMutationTest, AnItemOfAnotherKindReplacesWhatStandsInItsWay) {
  // The starting tree holds x with 10 and y with 5 + 6 = 11, so 21 in 3 files. The three inserts
  // below each start from this same root, not from one another's results.
  IndexNode root = directory("root");
  root.addChild(file("x", 10));
  IndexNode folder = directory("y");
  folder.addChild(file("a", 5));
  folder.addChild(file("b", 6));
  root.addChild(folder);

  const auto directoryOverFile = IndexNodePathMutation::insert(insertion({"x"}, 0, NodeKind::directory), root, std::nullopt, nullptr);
  ASSERT_TRUE(directoryOverFile.discardedSubtree.has_value());
  EXPECT_EQ(directoryOverFile.discardedSubtree->size(), 10);
  // 21 - 10 + 0 = 11, and the count drops from 3 to 2 because a directory is no file.
  EXPECT_EQ(directoryOverFile.root.size(), 11);
  EXPECT_EQ(directoryOverFile.root.fileCount(), 2);

  const auto fileOverDirectory = IndexNodePathMutation::insert(insertion({"y"}, 1), root, std::nullopt, nullptr);
  ASSERT_TRUE(fileOverDirectory.discardedSubtree.has_value());
  // The very node that stood in the tree comes back, not a copy of it.
  EXPECT_TRUE(fileOverDirectory.discardedSubtree->isSameNode(folder));
  // 21 - 11 + 1 = 11; two files leave and one arrives, so 3 - 2 + 1 = 2.
  EXPECT_EQ(fileOverDirectory.root.size(), 11);
  EXPECT_EQ(fileOverDirectory.root.fileCount(), 2);

  // Here the file is in the way as a middle component, not as the target: x must become a
  // directory to hold inner, which gives 21 - 10 + 3 = 14.
  const auto belowAFile = IndexNodePathMutation::insert(insertion({"x", "inner"}, 3), root, std::nullopt, nullptr);
  ASSERT_TRUE(belowAFile.discardedSubtree.has_value());
  EXPECT_EQ(belowAFile.discardedSubtree->kind(), NodeKind::file);
  EXPECT_EQ(existingNode(belowAFile.root, {"x"}).kind(), NodeKind::directory);
  EXPECT_EQ(belowAFile.root.size(), 14);
}

TEST(IndexNodePathMutationTest, RemovingAMissingItemReturnsTheSameRoot) {
  IndexNode root = directory("root");
  root.addChild(directory("d"));
  const std::vector<std::string> missing{"d", "nothing"};
  const auto result = IndexNodePathMutation::remove(missing, root, std::nullopt, nullptr);
  // A removal that finds nothing copies no storage on the path, so callers can tell by identity
  // that nothing changed.
  EXPECT_TRUE(result.root.isSameNode(root));
  EXPECT_FALSE(result.discardedSubtree.has_value());
  EXPECT_EQ(result.rebuiltDictionaryChange, IndexNodePathDictionaryChange{});

  // The path can also break off at its first component, with more components still to come.
  const auto absentTop = IndexNodePathMutation::remove(std::vector<std::string>{"zz", "f"}, root, std::nullopt, nullptr);
  EXPECT_TRUE(absentTop.root.isSameNode(root));
}

TEST(IndexNodePathMutationTest, RemovingTakesSizesAndCountsOffEveryAncestor) {
  const std::vector<std::string> path{"a", "b", "f"};
  const IndexNode root = IndexNodePathMutation::insert(insertion(path, 9), directory("root"), std::nullopt, nullptr).root;
  const auto result = IndexNodePathMutation::remove(path, root, std::nullopt, nullptr);
  ASSERT_TRUE(result.discardedSubtree.has_value());
  EXPECT_EQ(result.root.size(), 0);
  EXPECT_EQ(result.root.fileCount(), 0);
  EXPECT_TRUE(nodeAt(result.root, {"a", "b"}).has_value());  // emptied directories stay
  EXPECT_EQ(root.size(), 9);
}

TEST(IndexNodePathMutationTest, CreatedNamesGoThroughTheNamePool) {
  ScanComponentNamePool pool;
  const std::vector<std::string> path{"a-long-directory-name", "a-long-file-name.txt"};
  auto item = insertion(path, 1);
  item.componentNamePool = &pool;
  const IndexNode root = IndexNodePathMutation::insert(item, directory("root"), std::nullopt, nullptr).root;
  // One observation for the created directory and one for the file; the root was made beforehand
  // and does not count.
  EXPECT_EQ(pool.counters().heapBackedObservationCount, 2U);
  EXPECT_TRUE(pool.isCandidate("a-long-file-name.txt"));
  EXPECT_TRUE(nodeAt(root, path).has_value());
}

// An edit at depth d copies the d + 1 storages on its path (the item and each ancestor up to the
// root) and shares everything else with the earlier version.
TEST(IndexNodePathMutationTest, AnEditAtDepthTenCopiesExactlyTheStoragesOnItsPath) {
  // Nine directories and the file make 10 components, so the edit below must copy 10 + 1 = 11
  // storages, the root included.
  constexpr int kDepth = 10;
  std::vector<std::string> path;
  for (int level = 0; level < kDepth - 1; ++level) {
    path.push_back("level" + std::to_string(level));
  }
  path.push_back("file.txt");
  IndexNode root = IndexNodePathMutation::insert(insertion(path, 1), directory("root"), std::nullopt, nullptr).root;
  for (int sibling = 0; sibling < 50; ++sibling) {  // siblings at every level, which must stay shared
    // The prefix is 0 to 9 components long, which puts five siblings at each level. It never
    // reaches all 10, which would lead through file.txt and replace it with a directory.
    std::vector<std::string> other(path.begin(), path.begin() + sibling % kDepth);
    other.push_back("sibling" + std::to_string(sibling));
    root = IndexNodePathMutation::insert(insertion(other, 1), root, std::nullopt, nullptr).root;
  }

  // Counted once the tree is complete. The edited version goes into its own variable, so the old
  // storages stay alive and the difference is exactly the blocks the edit made.
  const std::int64_t liveBefore = IndexNodeStorageAllocator::liveBlockCount();
  const auto edited = IndexNodePathMutation::insert(insertion(path, 2), root, std::nullopt, nullptr);
  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount() - liveBefore, kDepth + 1);

  std::optional<IndexNodeView> before = root;
  std::optional<IndexNodeView> after = edited.root;
  for (const std::string& component : path) {
    EXPECT_FALSE(after->isSameNode(*before));
    for (const IndexNodeView child : after->children()) {
      // The child on the path is a copy by design, so it is left out here; if it is a directory,
      // the next round checks it as the parent.
      if (child.name() != component) {
        EXPECT_TRUE(child.isSameNode(*before->children().find(child.name()))) << child.name();
      }
    }
    before = before->children().find(component);
    after = after->children().find(component);
  }
}

TEST(IndexNodePathMutationDeathTest, AnInsertionWithoutComponentsStopsTheProcess) {
  // An empty path names no item to place, which breaks a precondition and ends the process instead
  // of returning the root unchanged.
  EXPECT_DEATH(IndexNodePathMutation::insert(insertion({}, 1), directory("root"), std::nullopt, nullptr),
               "path edit beyond its components");
}

}  // namespace
}  // namespace quorrel
