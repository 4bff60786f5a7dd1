#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "platform/fsevents/LinearProbeTable.h"

namespace quorrel {
namespace {

// Few homes for many keys, so that runs of taken slots wrap around the table's end and an erase
// has to shift back keys from several homes.
struct CrowdedHash {
  std::size_t operator()(int key) const { return static_cast<std::size_t>(key % 5) * 7 + 13; }
};

// Random inserts and erases against a plain map: after each step the key it touched, and every
// hundred steps every key, is found with the map's value or not found, as the map says.
TEST(LinearProbeTableTest, FindsWhatAMapHoldsThroughInsertsErasesAndGrowth) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 random(seed);
    LinearProbeTable<int, std::string, CrowdedHash> table;
    std::map<int, std::string> model;
    for (int step = 0; step < 3000; ++step) {
      const int key = std::uniform_int_distribution<int>(0, 400)(random);
      if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
        ASSERT_EQ(table.erase(key), model.erase(key) == 1) << "seed " << seed << " step " << step;
      } else {
        const auto [value, made] = table.insert(key);
        ASSERT_EQ(made, !model.contains(key));
        *value = "v" + std::to_string(step);
        model[key] = *value;
      }
      ASSERT_EQ(table.size(), model.size());
      for (int probe = step % 100 == 0 ? 0 : key; probe <= (step % 100 == 0 ? 400 : key); ++probe) {
        const std::string* found = table.find(probe);
        const auto expected = model.find(probe);
        ASSERT_EQ(found != nullptr, expected != model.end()) << "seed " << seed << " step " << step << " key " << probe;
        if (found != nullptr) {
          ASSERT_EQ(*found, expected->second);
        }
      }
    }
  }
}

TEST(LinearProbeTableTest, AnEmptyOrMovedFromTableHoldsNothing) {
  LinearProbeTable<int, int, CrowdedHash> table;
  EXPECT_EQ(table.find(3), nullptr);
  EXPECT_FALSE(table.erase(3));
  *table.insert(3).first = 30;
  LinearProbeTable<int, int, CrowdedHash> moved = std::move(table);
  EXPECT_EQ(*moved.find(3), 30);
  EXPECT_EQ(table.size(), 0u);  // empty, and usable again
  EXPECT_EQ(table.find(3), nullptr);
  *table.insert(4).first = 40;
  EXPECT_EQ(*table.find(4), 40);
}

}  // namespace
}  // namespace quorrel
