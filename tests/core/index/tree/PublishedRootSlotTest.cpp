/*
 * Checks that PublishedRootSlot hands out root, version and scan generation as one unit, and that
 * replacing a root leaves earlier readers' trees intact. The last test alternates two publications
 * while three threads take snapshots and count those that match neither.
 */
#include "core/index/tree/PublishedRootSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/core/index/tree/IndexTestSupport.h"

namespace quorrel {
namespace {

using testing::directory;
using testing::file;

TEST(PublishedRootSlotTest, StartsWithTheInitialRootAtVersionZero) {
  const IndexNode initial = directory("/data");
  const PublishedRootSlot slot(initial);
  const PublishedIndexSnapshot snapshot = slot.snapshot();
  EXPECT_TRUE(snapshot.storage.isSameNode(initial));
  EXPECT_EQ(snapshot.version, 0U);
  EXPECT_EQ(snapshot.scanGeneration, 0);
}

TEST(PublishedRootSlotTest, AnEarlierRootStaysValidForItsReaders) {
  IndexNode first = directory("/data");
  first.addChild(file("f", 10));
  PublishedRootSlot slot(first);
  const IndexNode reader = slot.root();
  // Drops the test's own handle, so the old tree now lives on only through the slot and the
  // reader.
  first = directory("gone");
  const IndexNode previous = slot.store(directory("/data"), 1, slot.scanGeneration());
  EXPECT_EQ(slot.version(), 1U);
  EXPECT_EQ(slot.scanGeneration(), 0);
  EXPECT_EQ(previous.size(), 10) << "the replaced root is handed back";
  EXPECT_EQ(reader.size(), 10);
  EXPECT_EQ(reader.children().find("f")->size(), 10);
}

// Readers on other threads always see the root, version and generation of one publication.
TEST(PublishedRootSlotTest, ReadersNeverSeeAMixOfTwoPublications) {
  IndexNode rootA = directory("A");
  rootA.addChild(file("f", 5));
  IndexNode rootB = directory("B");
  rootB.addChild(file("f", 6));
  PublishedRootSlot slot(rootA);
  // Must come before the readers start: the initial publication has version 0 and generation 0,
  // which they would count as mixed.
  slot.store(rootA, 5, 2);

  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> readers;
  for (int reader = 0; reader < 3; ++reader) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const PublishedIndexSnapshot snapshot = slot.snapshot();
        // Name, version and size are tied together per root, so a snapshot with name "A" and
        // version 6 matches neither side.
        const bool isA = snapshot.storage.name() == "A" && snapshot.version == 5 && snapshot.storage.size() == 5;
        const bool isB = snapshot.storage.name() == "B" && snapshot.version == 6 && snapshot.storage.size() == 6;
        if ((!isA && !isB) || snapshot.scanGeneration != 2) {
          ++mixed;
        }
      }
    });
  }
  for (int round = 0; round < 5000; ++round) {
    if (round % 2 == 0) {
      slot.store(rootB, 6, 2);
    } else {
      slot.store(rootA, 5, 2);
    }
  }
  // The readers loop until they see this, so joining them first would never end; they also use the
  // locals above by reference and must be joined before those go.
  stop = true;
  for (auto& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
}  // namespace quorrel
