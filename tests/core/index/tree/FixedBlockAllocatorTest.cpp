#include "core/index/tree/FixedBlockAllocator.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace quorrel {
namespace {

// Each test uses sizes of its own, so that it sees an allocator no other code has touched.
struct BlockTestSizesForOverlap {
  static constexpr std::array<std::size_t, 3> values{16, 24, 32};
};
struct BlockTestSizesForOverlapInStepsOf4 {
  static constexpr std::array<std::size_t, 3> values{20, 24, 28};
};
struct BlockTestSizesForThreadExit {
  static constexpr std::array<std::size_t, 3> values{16, 24, 32};
};
struct BlockTestSizesForLiveCount {
  static constexpr std::array<std::size_t, 1> values{16};
};
struct BlockTestSizesForOneStream {
  static constexpr std::array<std::size_t, 7> values{16, 24, 32, 40, 48, 56, 64};
};

#if defined(__SANITIZE_ADDRESS__)
struct BlockTestSizesInSharedRange {
  static constexpr std::array<std::size_t, 1> values{16};
  static constexpr bool kInSharedRange = true;
};

// In functions of their own, so that no copy of the heap block's address stays in the test's frame.
[[gnu::noinline]] void stashNewHeapBlockIn(void* holder) {
  void* heapBlock = std::malloc(32);
  std::memcpy(holder, &heapBlock, sizeof heapBlock);
}
[[gnu::noinline]] void freeHeapBlockStashedIn(const void* holder) {
  void* heapBlock = nullptr;
  std::memcpy(&heapBlock, holder, sizeof heapBlock);
  std::free(heapBlock);
}
#endif

// Sizes in steps of 4 promise only 4-byte alignment; those in steps of 8 promise 8.
template <typename Sizes>
void expectLiveBlocksNeverOverlapAndFreedOnesReused(std::size_t alignment) {
  using Allocator = FixedBlockAllocator<Sizes>;
  // More blocks than one batch of a thread's cache, in every size, each filled with its own byte.
  struct Held {
    unsigned char* block;
    std::size_t bytes;
  };
  std::vector<Held> held;
  for (int round = 0; round < 300; ++round) {
    for (const std::size_t bytes : Allocator::kBlockSizes) {
      auto* block = static_cast<unsigned char*>(Allocator::allocate(bytes));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0U) << bytes << "-byte block misaligned";
      std::memset(block, static_cast<int>(held.size() % 251), bytes);
      held.push_back({block, bytes});
    }
  }
  std::set<const unsigned char*> starts;
  for (std::size_t index = 0; index < held.size(); ++index) {
    EXPECT_TRUE(starts.insert(held[index].block).second);
    for (std::size_t offset = 0; offset < held[index].bytes; ++offset) {
      ASSERT_EQ(held[index].block[offset], index % 251) << "block " << index << " was overwritten";
    }
  }
  EXPECT_EQ(Allocator::liveBlockCount(), static_cast<std::int64_t>(held.size()));
  const std::uint64_t reserved = Allocator::reservedBytes();

  for (const Held& each : held) {
    Allocator::deallocate(each.block, each.bytes);
  }
  for (Held& each : held) {
    each.block = static_cast<unsigned char*>(Allocator::allocate(each.bytes));
  }
  EXPECT_EQ(Allocator::reservedBytes(), reserved) << "freed blocks were not reused";
  for (const Held& each : held) {
    Allocator::deallocate(each.block, each.bytes);
  }
  EXPECT_EQ(Allocator::liveBlockCount(), 0);
}

TEST(FixedBlockAllocatorTest, LiveBlocksNeverOverlapAndFreedOnesAreReused) {
  expectLiveBlocksNeverOverlapAndFreedOnesReused<BlockTestSizesForOverlap>(8);
  expectLiveBlocksNeverOverlapAndFreedOnesReused<BlockTestSizesForOverlapInStepsOf4>(4);
}

TEST(FixedBlockAllocatorTest, ThreadsThatEndHandBackTheMemoryTheyHeldInReserve) {
  using Allocator = FixedBlockAllocator<BlockTestSizesForThreadExit>;
  // Each thread takes one block of the smallest size for the test to keep and ends. Were the rest
  // of the memory it took in reserve lost at its end, or kept only for another size, 2,000 threads
  // would each take a run; handed back, each run serves threads until it is used up.
  // Measured from what is reserved already, so the test holds when run again in one process.
  const std::uint64_t reservedBefore = Allocator::reservedBytes();
  std::vector<void*> kept(2000);
  for (void*& block : kept) {
    std::thread([&block] { block = Allocator::allocate(16); }).join();
  }
  for (void* block : kept) {
    Allocator::deallocate(block, 16);
  }
  EXPECT_EQ(Allocator::liveBlockCount(), 0);
  EXPECT_LE(Allocator::reservedBytes() - reservedBefore, kept.size() * 16 + Allocator::kRunBytes);
}

TEST(FixedBlockAllocatorTest, TheLiveCountHoldsWithMoreThreadsThanCountsAndBlocksFreedOnOtherThreads) {
  using Allocator = FixedBlockAllocator<BlockTestSizesForLiveCount>;
  // Forty threads at once, more than have a count of their own, each take blocks and free some of
  // them and some the test thread took; twice over, so the second round's threads take up counts
  // the first round's gave up, with what those hold.
  constexpr std::size_t kThreads = 40;
  constexpr std::size_t kTaken = 300;
  constexpr std::size_t kFreedOwn = 100;
  constexpr std::size_t kFreedForeign = 50;
  std::vector<void*> kept;
  for (int round = 0; round < 2; ++round) {
    std::vector<void*> foreign(kThreads * kFreedForeign);
    for (void*& block : foreign) {
      block = Allocator::allocate(16);
    }
    std::vector<std::vector<void*>> held(kThreads);
    std::atomic<std::size_t> waiting{kThreads};
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&, thread] {
        waiting.fetch_sub(1);
        while (waiting.load() != 0) {
          std::this_thread::yield();
        }
        for (std::size_t block = 0; block < kTaken; ++block) {
          held[thread].push_back(Allocator::allocate(16));
        }
        for (std::size_t block = 0; block < kFreedOwn; ++block) {
          Allocator::deallocate(held[thread].back(), 16);
          held[thread].pop_back();
        }
        for (std::size_t block = 0; block < kFreedForeign; ++block) {
          Allocator::deallocate(foreign[thread * kFreedForeign + block], 16);
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    for (const std::vector<void*>& blocks : held) {
      kept.insert(kept.end(), blocks.begin(), blocks.end());
    }
    EXPECT_EQ(Allocator::liveBlockCount(), static_cast<std::int64_t>(kept.size()));
  }
  for (void* block : kept) {
    Allocator::deallocate(block, 16);
  }
  EXPECT_EQ(Allocator::liveBlockCount(), 0);
}

TEST(FixedBlockAllocatorTest, EverySizeIsCarvedFromOneStreamOfMemory) {
  using Allocator = FixedBlockAllocator<BlockTestSizesForOneStream>;
  // A few blocks of every size, taken here and on a thread that ends, come from one run per thread:
  // a run per size would leave an unused tail per size.
  std::vector<std::pair<void*, std::size_t>> held;
  for (int round = 0; round < 3; ++round) {
    for (const std::size_t bytes : Allocator::kBlockSizes) {
      held.emplace_back(Allocator::allocate(bytes), bytes);
    }
  }
  std::thread([&held] { held.emplace_back(Allocator::allocate(64), 64); }).join();
  for (const std::size_t bytes : Allocator::kBlockSizes) {
    held.emplace_back(Allocator::allocate(bytes), bytes);
  }
  std::set<void*> starts;
  for (const auto& [block, bytes] : held) {
    EXPECT_TRUE(starts.insert(block).second);
  }
  if (Allocator::reservedBytes() != 0) {  // nothing is reserved when the system allocator serves
    EXPECT_EQ(Allocator::reservedBytes(), 2 * Allocator::kRunBytes);
  }
  for (const auto& [block, bytes] : held) {
    Allocator::deallocate(block, bytes);
  }
  EXPECT_EQ(Allocator::liveBlockCount(), 0);
}

// A folder's children are held only by its index node, a block carved in the shared range: the leak
// checker must count them reachable while the node lives, and a freed node must hold nothing.
TEST(FixedBlockAllocatorTest, TheLeakCheckerSeesWhatLiveBlocksOfTheSharedRangeHoldAndNothingOfFreedOnes) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only AddressSanitizer builds check for leaks";
#else
  using Allocator = FixedBlockAllocator<BlockTestSizesInSharedRange>;
  void* holder = Allocator::allocate(16);
  stashNewHeapBlockIn(holder);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a heap block held by a live block was taken for a leak";
  freeHeapBlockStashedIn(holder);
  Allocator::deallocate(holder, 16);
  ASAN_UNPOISON_MEMORY_REGION(holder, 16);
  const std::array<unsigned char, 16> nothing{};
  EXPECT_EQ(std::memcmp(holder, nothing.data(), nothing.size()), 0) << "a freed block still holds an address";
  ASAN_POISON_MEMORY_REGION(holder, 16);
#endif
}

}  // namespace
}  // namespace quorrel
