#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <string>

#include "core/index/metadata/DeviceScopedIdentityTable.h"

namespace quorrel {
namespace {

// Random insertions, replacements and removals over few distinct identities (inodes `stride` apart
// on the primary device and another, and the inode that marks a free slot) so that probe runs
// collide, wrap, grow and shrink; after every step the table answers exactly what an ordered map of
// the same steps holds.
template <typename Value>
void expectDeviceScopedTableAgreesWithAMap(std::uint64_t stride) {
  DeviceScopedIdentityTable<Value> table(FilesystemIdentityDomain{1});
  std::map<HardlinkID, Value> model;
  std::mt19937_64 random(7);
  const auto identityAt = [stride](std::uint64_t index) {
    if (index == 0) {
      return HardlinkID{1, std::numeric_limits<std::uint64_t>::max()};
    }
    return HardlinkID{index % 5 == 0 ? 2U : 1U, index / 2 * stride};
  };
  for (int step = 0; step < 40000; ++step) {
    // Mostly insertions in the first half, mostly removals in the second.
    const bool inserting = random() % 100 < (step < 20000 ? 75U : 20U);
    const HardlinkID identity = identityAt(random() % 3000);
    if (inserting) {
      const Value value = std::to_string(step);
      table.set(identity, value);
      model[identity] = value;
    } else {
      const std::optional<Value> removed = table.remove(identity);
      const auto expected = model.find(identity);
      ASSERT_EQ(removed.has_value(), expected != model.end()) << step;
      if (removed) {
        EXPECT_EQ(*removed, expected->second);
        model.erase(expected);
      }
    }
    ASSERT_EQ(table.size(), model.size()) << step;
    if (step % 997 == 0) {
      for (std::uint64_t index = 0; index < 3000; ++index) {
        const auto expected = model.find(identityAt(index));
        const Value* found = table.value(identityAt(index));
        ASSERT_EQ(found != nullptr, expected != model.end()) << step << " " << index;
        if (found != nullptr) {
          EXPECT_EQ(*found, expected->second);
        }
      }
    }
  }
  std::size_t visited = 0;
  table.forEach([&](const HardlinkID& identity, const Value& value) {
    visited += 1;
    EXPECT_EQ(model.at(identity), value);
  });
  EXPECT_EQ(visited, model.size());
}

TEST(DeviceScopedIdentityTableTest, AgreesWithAMapThroughGrowthRemovalAndShrinking) {
  // Neighbouring inodes share stretches of slots; inodes a stretch apart all start at one offset.
  for (const std::uint64_t stride : {std::uint64_t{1}, std::uint64_t{8}}) {
    SCOPED_TRACE(stride);
    expectDeviceScopedTableAgreesWithAMap<std::string>(stride);
  }
}

TEST(DeviceScopedIdentityTableTest, EmplaceMakesAnEmptyValueOnceAndReserveKeepsEntries) {
  DeviceScopedIdentityTable<std::string> table;
  EXPECT_EQ(table.value({1, 1}), nullptr);
  EXPECT_FALSE(table.remove({1, 1}));
  auto [made, isNew] = table.emplace({1, 1});
  EXPECT_TRUE(isNew);
  EXPECT_EQ(*made, "");
  *made = "kept";
  EXPECT_FALSE(table.emplace({1, 1}).second);
  table.reserve(100000);
  ASSERT_NE(table.value({1, 1}), nullptr);
  EXPECT_EQ(*table.value({1, 1}), "kept");
  EXPECT_EQ(table.size(), 1U);
}

}  // namespace
}  // namespace quorrel
