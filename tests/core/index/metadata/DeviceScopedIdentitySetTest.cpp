#include "core/index/metadata/DeviceScopedIdentitySet.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

namespace quorrel {
namespace {

// Random insertions and removals over identities at the edges of blocks of bits (first and last
// inode of a block, the largest inode), far apart and on another device; after every step the set
// answers exactly what a std::set of the same steps holds, so blocks that empty and go (moving the
// last block into their place) lose nothing.
TEST(DeviceScopedIdentitySetTest, AgreesWithAnOrderedSetThroughInsertionsAndRemovals) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t inodes[] = {0, 1, 63, 64, 511, 512, 513, 1023, 4096, 1 << 20, kLargest - 1, kLargest};
  DeviceScopedIdentitySet set(FilesystemIdentityDomain{1});
  std::set<HardlinkID> model;
  std::mt19937_64 random(11);
  for (int step = 0; step < 20000; ++step) {
    const HardlinkID identity{random() % 4 == 0 ? 2U : 1U, inodes[random() % std::size(inodes)]};
    if (random() % 3 == 0) {
      EXPECT_EQ(set.erase(identity), model.erase(identity) == 1) << step;
    } else {
      EXPECT_EQ(set.insert(identity), model.insert(identity).second) << step;
    }
    ASSERT_EQ(set.size(), model.size()) << step;
    for (const std::uint64_t inode : inodes) {
      for (const std::uint64_t device : {1U, 2U}) {
        ASSERT_EQ(set.contains({device, inode}), model.contains({device, inode})) << step;
      }
    }
  }
}

TEST(DeviceScopedIdentitySetTest, WithoutAPrimaryDeviceEveryIdentityIsKeptWhole) {
  DeviceScopedIdentitySet set;
  EXPECT_TRUE(set.insert({1, 5}));
  EXPECT_TRUE(set.insert({2, 5}));
  EXPECT_FALSE(set.insert({1, 5}));
  EXPECT_TRUE(set.erase({1, 5}));
  EXPECT_FALSE(set.contains({1, 5}));
  EXPECT_TRUE(set.contains({2, 5}));
  EXPECT_EQ(set.size(), 1U);
}

}  // namespace
}  // namespace quorrel
