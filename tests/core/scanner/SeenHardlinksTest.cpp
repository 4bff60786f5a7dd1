// A scan tells a multiply linked file's first name from its further ones by this set: every
// answer must be the one a plain set gives, through the table's growth and for odd identities.

#include "core/scanner/SeenHardlinks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace quorrel {
namespace {

TEST(SeenHardlinksTest, AnswersAsAPlainSetDoesThroughGrowth) {
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937_64 random(seed);
    SeenHardlinks seen;
    std::set<HardlinkID> model;
    // Few devices and dense inodes, as a file system numbers them, so identities repeat often.
    for (int step = 0; step < 40000; ++step) {
      const HardlinkID identity{random() % 3, random() % 20000};
      ASSERT_EQ(seen.insert(identity), model.insert(identity).second) << "seed " << seed << " step " << step;
    }
  }
}

TEST(SeenHardlinksTest, KeepsIdentitiesThatDifferInOneField) {
  SeenHardlinks seen;
  const HardlinkID identities[] = {
      {0, 0},  // the zero identity, which the table cannot hold in a slot
      {0, 1},         {1, 0},         {7, 42}, {8, 42}, {7, 43},
      {UINT64_MAX, UINT64_MAX},
  };
  for (const HardlinkID& identity : identities) {
    EXPECT_TRUE(seen.insert(identity)) << identity.dev << ":" << identity.ino;
  }
  for (const HardlinkID& identity : identities) {
    EXPECT_FALSE(seen.insert(identity)) << identity.dev << ":" << identity.ino;
  }
}

}  // namespace
}  // namespace quorrel
