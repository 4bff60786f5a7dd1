/*
 * Fills a table that maps a HardlinkID to a parent and a name with 1000 consecutive inodes,
 * overwrites one entry, erases every third, and then looks up every key again, erased ones
 * included.
 */
#include "core/index/builder/ScanBuilderDirectoryTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

TEST(ScanBuilderDirectoryTableTest, KeepsEveryDirectoryFindableThroughGrowthReplacementsAndRemovals) {
  // Inodes of one device in a dense run, as a scan meets them; every third taken out again, which
  // shifts the collision runs behind them.
  const ScanBuilderNodeRef parent =
      ScanBuilderNodeRef::make(NodeName("p"), Timestamp{}, nullptr, std::nullopt, std::nullopt);
  const ScanBuilderNodeRef otherParent =
      ScanBuilderNodeRef::make(NodeName("q"), Timestamp{}, nullptr, std::nullopt, std::nullopt);
  ScanBuilderDirectoryTable table;
  constexpr std::uint64_t kCount = 1000;
  for (std::uint64_t inode = 1; inode <= kCount; ++inode) {
    table.insert_or_assign({7, inode}, {parent, NodeName("d" + std::to_string(inode))});
  }
  // Inode 5 is no multiple of 3, so the replaced entry outlives the erasures below and can be
  // checked at the end.
  table.insert_or_assign({7, 5}, {otherParent, NodeName("moved")});
  EXPECT_EQ(table.size(), kCount) << "a replacement is no new entry";
  for (std::uint64_t inode = 3; inode <= kCount; inode += 3) {
    EXPECT_TRUE(table.erase({7, inode}));
  }
  EXPECT_FALSE(table.erase({7, 3}));
  EXPECT_FALSE(table.contains({8, 1})) << "another device is another directory";

  std::size_t visited = 0;
  table.forEach([&](const HardlinkID&, const MutableDirectoryLocation&) { ++visited; });
  EXPECT_EQ(visited, table.size());
  // Integer division gives 1000 / 3 = 333, the multiples from 3 to 999, so 667 entries remain.
  EXPECT_EQ(table.size(), kCount - kCount / 3);
  for (std::uint64_t inode = 1; inode <= kCount; ++inode) {
    ASSERT_EQ(table.contains({7, inode}), inode % 3 != 0) << inode;
    if (inode % 3 != 0 && inode != 5) {
      EXPECT_EQ(table.at({7, inode}).name, NodeName("d" + std::to_string(inode)));
    }
  }
  EXPECT_EQ(table.at({7, 5}).name, NodeName("moved"));
  // The references are compared by pointer: a replacement has to take over the new parent as well
  // as the new name.
  EXPECT_EQ(table.at({7, 5}).parent.get(), otherParent.get());
}

}  // namespace
}  // namespace quorrel
