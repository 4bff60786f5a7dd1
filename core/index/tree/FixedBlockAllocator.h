#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

#include "platform/invariant/Invariant.h"

namespace quorrel {

// Memory for millions of small blocks in a few fixed sizes: a general allocator adds a header and
// rounds every block up, this one carves them from large chunks with no per-block overhead.
// Blocks may be freed on any thread (readers drop published trees); each thread keeps a small
// cache of free blocks per size and trades them with one shared list in batches. Freed memory is
// kept for reuse by later blocks, not returned to the system.
//
// `Sizes::values` lists the block sizes on offer (multiples of 8); every use of the template with
// other sizes is an allocator of its own, with its own counts.
//
// Under AddressSanitizer every block comes from the general allocator, so use-after-free of a
// block stays detectable.
template <typename Sizes>
class FixedBlockAllocator {
 public:
  static constexpr auto& kBlockSizes = Sizes::values;

  // `bytes` must be one of kBlockSizes; bad_alloc when the system has no memory left.
  static void* allocate(std::size_t bytes);
  static void deallocate(void* block, std::size_t bytes) noexcept;

  // Blocks handed out and not yet freed, process-wide.
  static std::int64_t liveBlockCount() noexcept { return shared().liveBlocks.load(std::memory_order_relaxed); }
  // Bytes taken from the system for blocks (live, cached or free), process-wide.
  static std::uint64_t reservedBytes() noexcept { return shared().reservedBytes.load(std::memory_order_relaxed); }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kUseSystemAllocator = true;
#else
  static constexpr bool kUseSystemAllocator = false;
#endif
  static constexpr std::size_t kClassCount = std::size(Sizes::values);
  static constexpr std::size_t kChunkBytes = 1024 * 1024;
  // A thread cache holds at most kCacheLimit blocks per size and trades kBatch at a time.
  static constexpr std::uint32_t kBatch = 64;
  static constexpr std::uint32_t kCacheLimit = 4 * kBatch;

  struct FreeBlock {
    FreeBlock* next;
  };

  // The shared part of one block size: a free list and the unused tail of the newest chunk.
  struct SharedClass {
    std::mutex lock;
    FreeBlock* freeList = nullptr;
    char* carveCursor = nullptr;
    char* carveEnd = nullptr;
  };

  struct SharedState {
    std::array<SharedClass, kClassCount> classes;
    std::atomic<std::int64_t> liveBlocks{0};
    std::atomic<std::uint64_t> reservedBytes{0};
  };

  // Each thread's cache of free blocks. Trivially destructible, so it can still be consulted
  // while the thread's other objects are destroyed; the retirer hands its blocks back at thread
  // exit and from then on the thread trades with the shared lists directly.
  // Besides freed blocks it holds a run of never-used memory per size, carved one block at a time
  // as blocks are asked for: linking a whole batch of fresh blocks up front would touch every one
  // of them in a burst of cache misses, where carving spreads the misses over the work between.
  struct ThreadCache {
    std::array<FreeBlock*, kClassCount> heads{};
    std::array<std::uint32_t, kClassCount> counts{};
    std::array<char*, kClassCount> carveCursors{};
    std::array<char*, kClassCount> carveEnds{};
    bool retired = false;
  };

  struct ThreadCacheRetirer {
    ~ThreadCacheRetirer() {
      for (std::size_t index = 0; index < kClassCount; ++index) {
        linkUncarved(index, threadCache);
        giveShared(index, threadCache.heads[index], threadCache.counts[index]);
        threadCache.counts[index] = 0;
      }
      threadCache.retired = true;
    }
  };

  // Never destroyed: blocks may be freed while the process exits.
  static SharedState& shared() {
    static SharedState* state = new SharedState;
    return *state;
  }

  static std::size_t classIndex(std::size_t bytes) noexcept {
    for (std::size_t index = 0; index < kClassCount; ++index) {
      if (kBlockSizes[index] == bytes) {
        return index;
      }
    }
    invariantFailure("a block size the allocator does not offer");
  }

  // The calling thread's cache, or nothing once the thread has begun to exit.
  static ThreadCache* cacheOfThisThread() noexcept {
    static_cast<void>(&threadCacheRetirer);  // registers the retirer on the thread's first use
    return threadCache.retired ? nullptr : &threadCache;
  }

  static std::uint32_t takeSharedFreeBlocks(std::size_t index, FreeBlock*& head, std::uint32_t count);
  // Fresh blocks come from the newest chunk, and from a new one when it is used up.
  static std::pair<char*, char*> carveShared(std::size_t index, std::uint32_t count);
  // Turns the cache's fresh run into free blocks on its list.
  static void linkUncarved(std::size_t index, ThreadCache& cache) noexcept;
  static char* newChunk();
  static void giveShared(std::size_t index, FreeBlock*& head, std::uint32_t count);
  static void* takeBlock(std::size_t index, std::size_t bytes);

  static inline thread_local constinit ThreadCache threadCache{};
  static inline thread_local ThreadCacheRetirer threadCacheRetirer;
};

template <typename Sizes>
char* FixedBlockAllocator<Sizes>::newChunk() {
  auto* chunk = static_cast<char*>(std::malloc(kChunkBytes));
  if (chunk == nullptr) {
    throw std::bad_alloc();
  }
  shared().reservedBytes.fetch_add(kChunkBytes, std::memory_order_relaxed);
  return chunk;
}

// Moves up to `count` freed blocks of class `index` from the shared free list onto `head`.
template <typename Sizes>
std::uint32_t FixedBlockAllocator<Sizes>::takeSharedFreeBlocks(std::size_t index, FreeBlock*& head,
                                                               std::uint32_t count) {
  SharedClass& sharedClass = shared().classes[index];
  std::lock_guard guard(sharedClass.lock);
  std::uint32_t taken = 0;
  while (taken < count && sharedClass.freeList != nullptr) {
    FreeBlock* block = sharedClass.freeList;
    sharedClass.freeList = block->next;
    block->next = head;
    head = block;
    ++taken;
  }
  return taken;
}

// Up to `count` never-used blocks of class `index`, side by side: where they start and end.
template <typename Sizes>
std::pair<char*, char*> FixedBlockAllocator<Sizes>::carveShared(std::size_t index, std::uint32_t count) {
  SharedClass& sharedClass = shared().classes[index];
  const std::size_t blockBytes = kBlockSizes[index];
  std::lock_guard guard(sharedClass.lock);
  if (sharedClass.carveCursor == sharedClass.carveEnd) {
    char* chunk = newChunk();
    sharedClass.carveCursor = chunk;
    sharedClass.carveEnd = chunk + kChunkBytes / blockBytes * blockBytes;
  }
  const auto left = static_cast<std::size_t>(sharedClass.carveEnd - sharedClass.carveCursor) / blockBytes;
  char* first = sharedClass.carveCursor;
  sharedClass.carveCursor += std::min<std::size_t>(left, count) * blockBytes;
  return {first, sharedClass.carveCursor};
}

// Hands `count` blocks from the front of `head` back to the shared free list.
template <typename Sizes>
void FixedBlockAllocator<Sizes>::giveShared(std::size_t index, FreeBlock*& head, std::uint32_t count) {
  if (count == 0) {
    return;
  }
  FreeBlock* first = head;
  FreeBlock* last = head;
  for (std::uint32_t step = 1; step < count; ++step) {
    last = last->next;
  }
  head = last->next;
  SharedClass& sharedClass = shared().classes[index];
  std::lock_guard guard(sharedClass.lock);
  last->next = sharedClass.freeList;
  sharedClass.freeList = first;
}

template <typename Sizes>
void FixedBlockAllocator<Sizes>::linkUncarved(std::size_t index, ThreadCache& cache) noexcept {
  const std::size_t blockBytes = kBlockSizes[index];
  for (char* cursor = cache.carveCursors[index]; cursor != cache.carveEnds[index]; cursor += blockBytes) {
    auto* block = static_cast<FreeBlock*>(static_cast<void*>(cursor));
    block->next = cache.heads[index];
    cache.heads[index] = block;
    ++cache.counts[index];
  }
  cache.carveCursors[index] = cache.carveEnds[index];
}

template <typename Sizes>
void* FixedBlockAllocator<Sizes>::takeBlock(std::size_t index, std::size_t bytes) {
  if constexpr (kUseSystemAllocator) {
    return ::operator new(bytes);
  }
  ThreadCache* cache = cacheOfThisThread();
  if (cache == nullptr) {
    FreeBlock* single = nullptr;
    if (takeSharedFreeBlocks(index, single, 1) == 1) {
      return single;
    }
    return carveShared(index, 1).first;
  }
  if (cache->counts[index] == 0) {
    if (cache->carveCursors[index] == cache->carveEnds[index]) {
      // Freed blocks first; fresh memory only when no thread has any to give back.
      cache->counts[index] = takeSharedFreeBlocks(index, cache->heads[index], kBatch);
      if (cache->counts[index] == 0) {
        std::tie(cache->carveCursors[index], cache->carveEnds[index]) = carveShared(index, kBatch);
      }
    }
    if (cache->counts[index] == 0) {
      void* fresh = cache->carveCursors[index];
      cache->carveCursors[index] += bytes;
      return fresh;
    }
  }
  FreeBlock* block = cache->heads[index];
  cache->heads[index] = block->next;
  --cache->counts[index];
  return block;
}

template <typename Sizes>
void* FixedBlockAllocator<Sizes>::allocate(std::size_t bytes) {
  void* block = takeBlock(classIndex(bytes), bytes);
  // Counted once the block is had, so a failed allocation leaves the count true.
  shared().liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

template <typename Sizes>
void FixedBlockAllocator<Sizes>::deallocate(void* block, std::size_t bytes) noexcept {
  const std::size_t index = classIndex(bytes);
  shared().liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  if constexpr (kUseSystemAllocator) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  ThreadCache* cache = cacheOfThisThread();
  if (cache == nullptr) {
    freed->next = nullptr;
    giveShared(index, freed, 1);
    return;
  }
  freed->next = cache->heads[index];
  cache->heads[index] = freed;
  if (++cache->counts[index] > kCacheLimit) {
    giveShared(index, cache->heads[index], kCacheLimit / 2);
    cache->counts[index] -= kCacheLimit / 2;
  }
}

}  // namespace quorrel
