#include "platform/memory/HeapStatistics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/heap/Jemalloc.h"
#include "platform/memory/ProcessMemory.h"

namespace quorrel {
namespace {

// Whichever allocator runs, the count follows what is allocated and freed.
TEST(HeapStatistics, CountsWhatIsAllocatedUntilItIsFreed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers replace the allocator";
#endif
  constexpr std::int64_t kBlockBytes = 1000;
  constexpr std::int64_t kBlocks = 8192;
  // jemalloc counts the blocks this thread keeps cached for reuse as allocated: blocks that tests
  // before this one freed would come back from that cache without moving the count.
  returnThreadCachedBlocks();
  const std::int64_t before = heapBytesInUse();
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(kBlocks);
  for (std::int64_t index = 0; index < kBlocks; ++index) {
    blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
  }
  const std::int64_t grown = heapBytesInUse() - before;
  EXPECT_GE(grown, kBlocks * kBlockBytes);
  EXPECT_LT(grown, kBlocks * kBlockBytes * 5 / 4);
  blocks.clear();
  returnFreeHeapMemory();
  EXPECT_LT(heapBytesInUse() - before, kBlocks * kBlockBytes / 8);
}

// Blocks a thread freed wait in its cache, still counted, until it hands them back: a pool thread
// that goes idle after a walk would otherwise keep them for as long as it idles.
TEST(HeapStatistics, AThreadsCachedBlocksStopCountingOnceItReturnsThem) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "only jemalloc keeps freed blocks in per-thread caches";
  }
  constexpr std::int64_t kBlockBytes = 1000;
  constexpr std::int64_t kBlocks = 16;
  returnThreadCachedBlocks();
  const std::int64_t before = heapBytesInUse();
  {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::int64_t index = 0; index < kBlocks; ++index) {
      blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    }
  }
  EXPECT_GE(heapBytesInUse() - before, kBlocks * kBlockBytes / 2);
  returnThreadCachedBlocks();
  EXPECT_LT(heapBytesInUse() - before, kBlockBytes);
}

// A scan hands freed memory back as it goes so that its resident peak counts only what it holds:
// the pages must leave resident memory, not only the allocator's count.
TEST(HeapStatistics, FreedPagesLeaveResidentMemoryOnceReturned) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers replace the allocator";
#endif
  constexpr std::size_t kBlockBytes = 64 * 1024;
  constexpr std::size_t kBlocks = 512;  // 32 MiB
  constexpr std::int64_t kAllBytes = static_cast<std::int64_t>(kBlockBytes * kBlocks);
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(kBlocks);
  for (std::size_t index = 0; index < kBlocks; ++index) {
    blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    std::memset(blocks.back().get(), 1, kBlockBytes);  // resident only once written
  }
  const std::optional<ProcessMemorySnapshot> filled = readProcessMemory();
  ASSERT_TRUE(filled);
  blocks.clear();
  returnFreeHeapMemory();
  const std::optional<ProcessMemorySnapshot> returned = readProcessMemory();
  ASSERT_TRUE(returned);
  EXPECT_GT(filled->usedBytes - returned->usedBytes, kAllBytes * 3 / 4);
}

}  // namespace
}  // namespace quorrel
