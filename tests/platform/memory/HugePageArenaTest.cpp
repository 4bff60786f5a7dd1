#include "platform/memory/HugePageArenaAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

namespace quorrel {
namespace {

using NumberAllocator = HugePageArenaAllocator<std::int64_t>;
using ArenaNumbers = std::vector<std::int64_t, NumberAllocator>;

// Counting numbers from `first`, drawn from `allocator`.
ArenaNumbers countingNumbers(std::size_t count, std::int64_t first, const NumberAllocator& allocator) {
  ArenaNumbers numbers(allocator);
  numbers.resize(count);
  std::iota(numbers.begin(), numbers.end(), first);
  return numbers;
}

bool countsFrom(const ArenaNumbers& numbers, std::int64_t first) {
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    if (numbers[index] != first + static_cast<std::int64_t>(index)) {
      return false;
    }
  }
  return true;
}

// The arena lives as long as any container of it: a moved container keeps it, a copy leaves it.
// Its memory is unmapped with it, so an array that outlived its arena would fault here.
TEST(HugePageArena, ContainersKeepTheirArenaAndCopiesLeaveIt) {
  ArenaNumbers moved;
  ArenaNumbers copied;
  {
    const NumberAllocator arena = NumberAllocator::ofNewArena();
    ArenaNumbers small = countingNumbers(10, 0, arena);
    ArenaNumbers large = countingNumbers(5'000'000, 7, arena);  // beyond the largest block
    EXPECT_EQ(small.get_allocator(), arena);
    copied = large;
    EXPECT_EQ(copied.get_allocator(), NumberAllocator()) << "a copy-assigned container keeps its own allocator";
    const ArenaNumbers copyConstructed(small);
    EXPECT_EQ(copyConstructed.get_allocator(), NumberAllocator()) << "a copy never holds the arena";
    moved = std::move(large);
    EXPECT_EQ(moved.get_allocator(), arena) << "a moved container takes its arena along";
    EXPECT_TRUE(countsFrom(small, 0));
  }
  EXPECT_TRUE(countsFrom(moved, 7));
  EXPECT_TRUE(countsFrom(copied, 7));
  moved = ArenaNumbers();  // the last holder: the arena goes
  EXPECT_TRUE(countsFrom(copied, 7));
}

// Growing past what was reserved takes new room in the arena, from blocks of every size and
// from several threads at once (allocation is serialised); what was written stays.
TEST(HugePageArena, ContainersGrowInTheirArenaFromAnyThread) {
  const NumberAllocator arena = NumberAllocator::ofNewArena();
  std::vector<ArenaNumbers> lists;
  for (int list = 0; list < 4; ++list) {
    lists.emplace_back(arena);
  }
  {
    std::vector<std::jthread> growers;
    for (ArenaNumbers& list : lists) {
      growers.emplace_back([&list] {
        for (std::int64_t value = 0; value < 300'000; ++value) {
          list.push_back(value);
        }
      });
    }
  }
  for (const ArenaNumbers& list : lists) {
    EXPECT_EQ(list.size(), 300'000u);
    EXPECT_TRUE(countsFrom(list, 0));
  }
  std::swap(lists[0], lists[1]);
  ArenaNumbers heap = countingNumbers(3, 1, NumberAllocator());
  std::swap(heap, lists[2]);
  EXPECT_EQ(heap.get_allocator(), arena) << "a swap exchanges the allocators with the arrays";
  EXPECT_EQ(lists[2].get_allocator(), NumberAllocator());
  EXPECT_TRUE(countsFrom(lists[2], 1));
}

}  // namespace
}  // namespace quorrel
