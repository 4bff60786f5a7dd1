// Items counted by several walkers, each in its own slot: the caller sees every one of them, and
// abandonment reaches every walker.

#include "core/scanner/WalkProgress.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quorrel {
namespace {

TEST(WalkProgressTest, TheCallerSeesTheItemsOfEveryWalker) {
  constexpr std::size_t kWalkers = 3;
  constexpr std::uint64_t kItemsEach = 10000;
  WalkProgress progress(kWalkers);
  EXPECT_EQ(progress.itemsNoted(), 0U);
  std::vector<std::jthread> walkers;
  for (std::size_t walker = 0; walker < kWalkers; ++walker) {
    walkers.emplace_back([&progress, walker] {
      for (std::uint64_t item = 0; item < kItemsEach; ++item) {
        progress.note(walker);
      }
    });
  }
  walkers.clear();
  EXPECT_EQ(progress.itemsNoted(), kWalkers * kItemsEach);

  EXPECT_FALSE(progress.isAbandoned());
  progress.abandon();
  EXPECT_TRUE(progress.isAbandoned());
}

}  // namespace
}  // namespace quorrel
