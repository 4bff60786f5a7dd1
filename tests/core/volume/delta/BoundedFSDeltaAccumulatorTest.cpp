/*
 * Exercises an accumulator that holds at most one FSDelta per path and gives them up through
 * drain(). The default form is limited by estimated bytes and the replay form by number of paths;
 * either limit, once exceeded, discards the held deltas and sets an overflow flag. From then on
 * add() stores nothing until drain() reports the flag or removeAll() clears it. The tests walk
 * through these states with charges small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/volume/delta/BoundedFSDeltaAccumulator.h"

namespace quorrel {
namespace {

using Kind = FSDelta::Kind;
using Drained = BoundedFSDeltaAccumulator::Drained;

TEST(BoundedFSDeltaAccumulator, StartsEmptyInEitherOfItsTwoForms) {
  const BoundedFSDeltaAccumulator events;
  EXPECT_EQ(events.capacity(), std::nullopt);
  // 134'217'728 is 128 * 1024 * 1024 bytes. The two forms mirror each other: each has one limit
  // set and the other one absent.
  EXPECT_EQ(events.memoryBudgetBytes(), 134'217'728);
  const auto replay = BoundedFSDeltaAccumulator::forRescanReplay();
  EXPECT_EQ(replay.capacity(), 800'000);
  EXPECT_EQ(replay.memoryBudgetBytes(), std::nullopt);
  for (const auto* accumulator : {&events, &replay}) {
    EXPECT_EQ(accumulator->size(), 0U);
    EXPECT_FALSE(accumulator->overflowed());
    EXPECT_EQ(accumulator->estimatedRetainedBytes(), 0);
  }
}

TEST(BoundedFSDeltaAccumulator, KeepsTheNewestDeltaOfEachPathWhereThePathFirstArrived) {
  BoundedFSDeltaAccumulator accumulator;
  accumulator.add({"/r/a", Kind::added, 0x100});
  accumulator.add({"/r/b", Kind::modified, 0x1000});
  accumulator.add({"/r/a", Kind::removed, 0x200});
  // The charge of an entry is its path length plus 128, so two 4-character paths cost 264 bytes
  // although add() ran three times.
  EXPECT_EQ(accumulator.estimatedRetainedBytes(), 2 * (4 + 128));  // a replacement is not charged again

  // A moved accumulator still finds its paths: the replacement lands in place.
  BoundedFSDeltaAccumulator moved = std::move(accumulator);
  moved.add({"/r/b", Kind::renamed, 0x800});
  // Slots follow first arrival: /r/a stays ahead of /r/b although its newest delta came after the
  // first one for /r/b.
  EXPECT_EQ(moved.drain(), (Drained{{{"/r/a", Kind::removed, 0x200}, {"/r/b", Kind::renamed, 0x800}}, false}));
  EXPECT_EQ(moved.size(), 0U);
  EXPECT_EQ(moved.estimatedRetainedBytes(), 0);
}

TEST(BoundedFSDeltaAccumulator, AChargeBeyondTheRemainingBudgetDropsEverythingUntilTheNextDrain) {
  // No path limit here, so the 300-byte budget alone decides the overflow.
  BoundedFSDeltaAccumulator accumulator(std::nullopt, 300);
  accumulator.add({"/aaa", Kind::added, 0});    // 132 bytes
  accumulator.add({"/bbb", Kind::added, 0});    // 264 bytes: 36 remain
  accumulator.add({"/aaa", Kind::removed, 0});  // a held path is replaced whatever the budget
  EXPECT_EQ(accumulator.size(), 2U);
  accumulator.add({"/c", Kind::added, 0});  // 130 > 36
  EXPECT_TRUE(accumulator.overflowed());
  EXPECT_EQ(accumulator.size(), 0U);
  EXPECT_EQ(accumulator.estimatedRetainedBytes(), 0);
  accumulator.add({"/d", Kind::added, 0});  // would fit now, but the detail is already lost
  EXPECT_EQ(accumulator.size(), 0U);

  // Draining hands over the overflow flag once and resets it, so the second drain reports false
  // and the next add() is kept again.
  EXPECT_EQ(accumulator.drain(), (Drained{{}, true}));
  EXPECT_EQ(accumulator.drain(), (Drained{{}, false}));
  accumulator.add({"/d", Kind::added, 0});
  EXPECT_EQ(accumulator.drain(), (Drained{{{"/d", Kind::added, 0}}, false}));
}

TEST(BoundedFSDeltaAccumulator, RemoveAllForgetsAnOverflow) {
  // With room for one path and no byte budget, the second distinct path overflows by count.
  BoundedFSDeltaAccumulator accumulator(1, std::nullopt);
  accumulator.add({"/a", Kind::added, 0});
  accumulator.add({"/b", Kind::added, 0});
  ASSERT_TRUE(accumulator.overflowed());
  accumulator.removeAll();
  EXPECT_FALSE(accumulator.overflowed());
  accumulator.add({"/b", Kind::added, 0});
  EXPECT_EQ(accumulator.drain(), (Drained{{{"/b", Kind::added, 0}}, false}));
}

TEST(BoundedFSDeltaAccumulator, TheReplayFormOverflowsAtItsEightHundredThousandAndFirstPath) {
  auto accumulator = BoundedFSDeltaAccumulator::forRescanReplay();
  for (int index = 0; index < 800'000; ++index) {
    accumulator.add({"/p" + std::to_string(index), Kind::added, 0});
  }
  // These 800 repeats hit paths already held while the accumulator is exactly full. They must
  // count as replacements, or the first of them would overflow it.
  for (int index = 0; index < 800'000; index += 1000) {
    accumulator.add({"/p" + std::to_string(index), Kind::modified, 0});
  }
  EXPECT_FALSE(accumulator.overflowed());
  EXPECT_EQ(accumulator.size(), 800'000U);

  accumulator.add({"/p800000", Kind::added, 0});
  EXPECT_TRUE(accumulator.overflowed());
  EXPECT_EQ(accumulator.drain(), (Drained{{}, true}));
}

}  // namespace
}  // namespace quorrel
