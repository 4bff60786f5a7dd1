#include "core/index/tree/ScanComponentNameTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <string_view>

namespace quorrel {
namespace {

std::string tableName(int number) { return "a-table-name-" + std::to_string(number); }

// Every hash lands on a few home slots, so probe runs wrap and overlap and every erasure has to
// move later entries up: the table must keep agreeing with a plain set. Half the names are the
// table's own copies, whose buffer is compacted as erasures leave copies behind; an insertion
// may take the free slot a missing lookup found, unless a change freed one before it.
TEST(ScanComponentNameTableTest, CollidingNamesStayFindableThroughErasuresAndWraparound) {
  constexpr int kNames = 24;
  ScanComponentNameTable table(kNames);
  std::set<int> reference;
  std::mt19937 random(7);
  const auto crowdedHash = [](int number) { return static_cast<std::size_t>(62 + number % 3); };
  for (int step = 0; step < 4000; ++step) {
    // A few changes between the checks, as the checks' own lookups leave the table state behind.
    for (int change = 0; change <= step % 3; ++change) {
      const int number = static_cast<int>(random() % kNames);
      const std::string name = tableName(number);
      if (reference.contains(number)) {
        table.erase(name, crowdedHash(number));
        reference.erase(number);
      } else if (number % 2 == 0) {
        table.insert(crowdedHash(number), {NodeName(name), 1, std::nullopt});
        reference.insert(number);
      } else {
        table.insertCopy(crowdedHash(number), name);
        reference.insert(number);
      }
    }
    ASSERT_EQ(table.size(), reference.size());
    for (int probe = 0; probe < kNames; ++probe) {
      const ScanComponentNameTable::Entry* entry = table.find(tableName(probe), crowdedHash(probe));
      ASSERT_EQ(entry != nullptr, reference.contains(probe)) << "step " << step << ", name " << probe;
      if (entry != nullptr) {
        ASSERT_EQ(table.nameOf(*entry), tableName(probe)) << "step " << step;
      }
    }
  }
}

TEST(ScanComponentNameTableTest, IsFullAtItsLimitAndEmptyAfterClearing) {
  ScanComponentNameTable table(3);
  EXPECT_FALSE(table.contains(tableName(0)));  // no slots yet
  for (int number = 0; number < 3; ++number) {
    table.insert(ScanComponentNameTable::hashOf(tableName(number)), {NodeName(tableName(number)), 2, std::nullopt});
  }
  EXPECT_TRUE(table.isFull());
  ScanComponentNameTable::Entry* entry = table.find(tableName(1), ScanComponentNameTable::hashOf(tableName(1)));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->observations, 2);
  table.clear();
  EXPECT_EQ(table.size(), 0U);
  EXPECT_FALSE(table.contains(tableName(1)));
}

// The hash reads names a word at a time, the last word overlapping or pieced together from a
// short name's bytes: a byte it skipped, or one it read past the end, would show as a name whose
// hash a change of that byte leaves alone, or whose hash depends on the bytes after it.
TEST(ScanComponentNameTableTest, EveryByteOfANameAndOnlyItsBytesMoveItsHash) {
  const auto hashOf = [](std::string_view name) { return ScanComponentNameTable::hashOf(name); };
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string name(length, 'n');
    const std::string followed = name + "bytes past the end";
    EXPECT_EQ(hashOf(std::string_view(followed).substr(0, length)), hashOf(name)) << "length " << length;
    for (std::size_t position = 0; position < length; ++position) {
      std::string changed = name;
      changed[position] = 'o';
      EXPECT_NE(hashOf(changed), hashOf(name)) << "length " << length << ", byte " << position;
    }
  }
}

}  // namespace
}  // namespace quorrel
