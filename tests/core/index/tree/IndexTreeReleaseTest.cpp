/*
 * Checks IndexTreeRelease by comparing the number of live storage blocks before and after a
 * release. What remains must be exactly the nodes another handle still reaches, so both a leak and
 * a block freed too early show up. The trees are partly held, held by nobody, and held whole.
 */
#include "core/index/tree/IndexTreeRelease.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/index/tree/IndexNodeStorageAllocator.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;

// A tree large enough to be freed by several threads: folders of folders of files, in all
// `folders` × `folders` × `files` files.
IndexNode largeTree(int folders, int files) {
  IndexNode root = directory("root");
  for (int outer = 0; outer < folders; ++outer) {
    IndexNode middle = directory("m" + std::to_string(outer));
    for (int inner = 0; inner < folders; ++inner) {
      IndexNode leafFolder = directory("f" + std::to_string(inner));
      for (int index = 0; index < files; ++index) {
        leafFolder.addChild(file("file" + std::to_string(index), index));
      }
      middle.addChild(std::move(leafFolder));
    }
    root.addChild(std::move(middle));
  }
  return root;
}

TEST(IndexTreeReleaseTest, FreesEveryStorageOnlyTheRootHeldAndNothingHeldElsewhere) {
  ComputeExecutor executor(4);
  const std::int64_t liveBefore = IndexNodeStorageAllocator::liveBlockCount();
  IndexNode root = largeTree(20, 200);
  // 20 × 20 × 200 makes 80,000 files; a tree below the threshold would not put the shared release
  // to the test.
  ASSERT_GE(root.fileCount(), IndexTreeRelease::kSmallestSharedTreeFiles);
  // A folder a newer tree still shares, and a file held on its own, outlive the tree whole.
  const IndexNode sharedFolder(*root.children().find("m3"));
  const IndexNode heldFile(*root.children().find("m7")->children().find("f5")->children().find("file9"));
  // m3 itself, its 20 folders with 200 files each, and file9: 1 + 4,020 + 1 = 4,022. The folders
  // above file9 are not counted, since a held child does not keep its parents.
  const std::int64_t sharedStorages = 1 + 20 * (1 + 200) + 1;

  IndexTreeRelease::release(std::move(root), executor);

  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveBefore + sharedStorages);
  EXPECT_EQ(sharedFolder.fileCount(), 20 * 200);
  EXPECT_EQ(heldFile.name(), "file9");
}

TEST(IndexTreeReleaseTest, FreesASmallTreeAndLeavesOneHeldElsewhereWhole) {
  ComputeExecutor executor(4);
  const std::int64_t liveBefore = IndexNodeStorageAllocator::liveBlockCount();
  IndexTreeRelease::release(largeTree(3, 10), executor);
  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveBefore);

  const IndexNode held = largeTree(20, 200);
  const std::int64_t liveWithTree = IndexNodeStorageAllocator::liveBlockCount();
  // held still owns the root throughout the call, so not one block may go.
  IndexTreeRelease::release(held, executor);
  EXPECT_EQ(IndexNodeStorageAllocator::liveBlockCount(), liveWithTree);
}

}  // namespace
}  // namespace quorrel
