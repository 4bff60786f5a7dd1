#include "platform/memory/HeapStatistics.h"

#include <malloc.h>

#include <cstddef>

#include "platform/heap/Jemalloc.h"
#include "platform/memory/PrefaultedChunkSource.h"

namespace quorrel {
namespace {

// Under a sanitizer its own allocator serves every allocation: glibc's heap is never set up, and
// trimming it crashed.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapIsTheSanitizers = true;
#else
constexpr bool kHeapIsTheSanitizers = false;
#endif

// jemalloc's count of allocated bytes, refreshed first (its statistics are a snapshot).
std::int64_t jemallocAllocatedBytes() noexcept {
  std::uint64_t epoch = 1;
  std::size_t length = sizeof epoch;
  mallctl("epoch", &epoch, &length, &epoch, length);
  std::size_t allocated = 0;
  length = sizeof allocated;
  if (mallctl("stats.allocated", &allocated, &length, nullptr, 0) != 0) {
    return 0;
  }
  return static_cast<std::int64_t>(allocated);
}

}  // namespace

std::int64_t heapBytesInUse() noexcept {
  std::int64_t mallocBytes = 0;
  if (runsOnJemalloc()) {
    mallocBytes = jemallocAllocatedBytes();
  } else {
    const struct mallinfo2 info = mallinfo2();
    mallocBytes = static_cast<std::int64_t>(info.uordblks + info.hblkhd);
  }
  return mallocBytes + static_cast<std::int64_t>(PrefaultedChunkSource::shared().mappedBytes());
}

void returnFreeHeapMemory() noexcept {
  if (runsOnJemalloc()) {
    // Every arena (4096 is jemalloc's "all arenas") gives back its unused pages.
    mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
  } else if (!kHeapIsTheSanitizers) {
    malloc_trim(0);
  }
}

void returnThreadCachedBlocks() noexcept {
  if (runsOnJemalloc()) {
    mallctl("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
  }
}

}  // namespace quorrel
