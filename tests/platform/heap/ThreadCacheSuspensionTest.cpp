#include "platform/heap/ThreadCacheSuspension.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/memory/HeapStatistics.h"
#include "platform/heap/Jemalloc.h"

namespace quorrel {
namespace {

constexpr std::int64_t kBlockBytes = 1000;
constexpr std::int64_t kBlocks = 16;

// What the heap counts in use after this thread allocated and freed some blocks: what its cache
// kept of them.
std::int64_t bytesKeptAfterChurn() {
  const std::int64_t before = heapBytesInUse();
  {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::int64_t index = 0; index < kBlocks; ++index) {
      blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    }
  }
  return heapBytesInUse() - before;
}

// Suspended, freed blocks go straight back to the heap; nested, only the outermost suspension
// owes the cache back, and it stays off after the suspension (and after another one begun in the
// meantime) until the thread resumes it.
TEST(ThreadCacheSuspension, FreedBlocksSkipTheCacheUntilResumedAfterTheOutermostSuspension) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "only jemalloc keeps freed blocks in per-thread caches";
  }
  returnThreadCachedBlocks();
  {
    const ThreadCacheSuspension outer;
    EXPECT_LT(bytesKeptAfterChurn(), kBlockBytes);
    {
      const ThreadCacheSuspension inner;
      EXPECT_LT(bytesKeptAfterChurn(), kBlockBytes);
    }
    resumeSuspendedThreadCache();
    EXPECT_LT(bytesKeptAfterChurn(), kBlockBytes);
  }
  EXPECT_LT(bytesKeptAfterChurn(), kBlockBytes);
  { const ThreadCacheSuspension again; }
  EXPECT_LT(bytesKeptAfterChurn(), kBlockBytes);
  resumeSuspendedThreadCache();
  EXPECT_GE(bytesKeptAfterChurn(), kBlocks * kBlockBytes / 2);
  returnThreadCachedBlocks();
}

// What the cache held when the suspension begins goes back to the heap, not into hiding.
TEST(ThreadCacheSuspension, HandsBackWhatTheCacheHeld) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "only jemalloc keeps freed blocks in per-thread caches";
  }
  returnThreadCachedBlocks();
  const std::int64_t before = heapBytesInUse();
  ASSERT_GE(bytesKeptAfterChurn(), kBlocks * kBlockBytes / 2);
  const ThreadCacheSuspension uncached;
  EXPECT_LT(heapBytesInUse() - before, kBlockBytes);
}

}  // namespace
}  // namespace quorrel
