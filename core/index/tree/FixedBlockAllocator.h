#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <tuple>
#include <utility>

#include "platform/invariant/Invariant.h"
#include "platform/memory/PrefaultedChunkSource.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace quorrel {

// Memory for millions of small blocks in a run of fixed sizes: a general allocator adds a header
// and rounds every block up, this one carves them from large chunks with no per-block overhead.
// Blocks may be freed on any thread (readers drop published trees); each thread keeps a small
// cache of free blocks per size and trades them with one shared list per size in batches. Freed
// memory is kept for reuse by later blocks of its size, not returned to the system.
//
// Fresh blocks of every size are carved from one stream of memory: a run per thread, taken from the
// process's PrefaultedChunkSource, which every such allocator shares, so that a chunk's unused tail
// is wasted once, not once per size or allocator. A thread that ends hands its unused run to the
// next thread that needs one. The source's chunks are huge pages where the system offers them and
// made resident ahead of use, so that building a large tree does not stop at page faults.
//
// `Sizes::values` lists the block sizes on offer, each one step more than the one before: multiples
// of 8 in steps of 8, whose blocks are 8-byte aligned, or multiples of 4 in steps of 4, whose blocks
// are only 4-byte aligned (for records that need no more, so that they are rounded up less). Every
// use of the template with other sizes is an allocator of its own, with its own counts.
//
// Under AddressSanitizer every block comes from the general allocator, so use-after-free of a
// block stays detectable; except where `Sizes::kInSharedRange` is set (blocks that are named by
// their place in the shared source's range, as index nodes are): those are carved there in every
// build, and under AddressSanitizer each one fresh and, once freed, left poisoned and never reused.
template <typename Sizes>
class FixedBlockAllocator {
 public:
  static constexpr auto& kBlockSizes = Sizes::values;

  // `bytes` must be one of kBlockSizes; bad_alloc when the system has no memory left.
  static void* allocate(std::size_t bytes);
  static void deallocate(void* block, std::size_t bytes) noexcept;

  // Blocks handed out and not yet freed, process-wide.
  static std::int64_t liveBlockCount() noexcept;
  // Bytes of fresh memory taken for blocks (live, cached or free), process-wide.
  static std::uint64_t reservedBytes() noexcept { return shared().reservedBytes.load(std::memory_order_relaxed); }

  // What a thread carves fresh blocks from before it takes more from the source.
  static constexpr std::size_t kRunBytes = 16 * 1024;

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kUseSystemAllocator = true;
#else
  static constexpr bool kUseSystemAllocator = false;
#endif
  static constexpr bool kInSharedRange = requires { requires Sizes::kInSharedRange; };
  static constexpr std::size_t kClassCount = std::size(Sizes::values);
  static constexpr std::size_t kSmallest = Sizes::values.front();
  static constexpr std::size_t kLargest = Sizes::values.back();
  static constexpr std::size_t kStep = std::ranges::all_of(Sizes::values, [](std::size_t bytes) { return bytes % 8 == 0; }) ? 8 : 4;
  // A thread cache holds at most kCacheLimit blocks per size and trades kBatch at a time.
  static constexpr std::uint32_t kBatch = 64;
  static constexpr std::uint32_t kCacheLimit = 4 * kBatch;

  static constexpr bool sizesAreContiguous() {
    for (std::size_t index = 0; index < kClassCount; ++index) {
      if (Sizes::values[index] != kSmallest + kStep * index) {
        return false;
      }
    }
    return kSmallest % kStep == 0 && kSmallest >= sizeof(void*);  // a free block holds the next one's address
  }
  static_assert(sizesAreContiguous(), "block sizes are multiples of 4 or 8 in steps of that");

  // A free block holds the address of the next one in its first bytes, and the unused rest of an
  // ended thread's run (from its own address to its end) the next run and that end; a rest too
  // short for those two addresses is cut into free blocks. Blocks may be only 4-byte aligned, so
  // these addresses are copied in and out, never read in place.
  struct FreeBlock;
  struct FreeRun;
  static FreeBlock* nextOf(const FreeBlock* block) noexcept {
    FreeBlock* next = nullptr;
    std::memcpy(&next, block, sizeof next);
    return next;
  }
  static void setNext(FreeBlock* block, FreeBlock* next) noexcept {
    std::memcpy(static_cast<void*>(block), &next, sizeof next);
  }
  static FreeRun* nextOf(const FreeRun* run) noexcept {
    FreeRun* next = nullptr;
    std::memcpy(&next, run, sizeof next);
    return next;
  }
  static char* endOf(const FreeRun* run) noexcept {
    char* end = nullptr;
    std::memcpy(&end, static_cast<const char*>(static_cast<const void*>(run)) + sizeof(FreeRun*), sizeof end);
    return end;
  }
  static constexpr std::size_t kFreeRunHeaderBytes = sizeof(FreeRun*) + sizeof(char*);
  static FreeRun* makeRun(char* begin, char* end, FreeRun* next) noexcept {
    std::memcpy(begin, &next, sizeof next);
    std::memcpy(begin + sizeof next, &end, sizeof end);
    return static_cast<FreeRun*>(static_cast<void*>(begin));
  }

  // The live blocks are counted in parts. A thread claims a part of its own for as long as it runs
  // and adds to it with a plain store, as its only writer: every allocation counts, and a locked
  // add on each would cost more than the rest of taking a block from the cache. Threads that find
  // every part claimed, and threads that have begun to exit, share the last part, with locked adds.
  static constexpr std::size_t kOwnedLiveCountParts = 16;
  static constexpr std::size_t kSharedLiveCountPart = kOwnedLiveCountParts;
  struct alignas(64) LiveCountPart {
    std::atomic<std::int64_t> blocks{0};
    std::atomic<bool> claimed{false};
  };

  // Free lists per size and unused runs of ended threads.
  struct SharedState {
    std::mutex lock;
    std::array<FreeBlock*, kClassCount> freeLists{};
    FreeRun* freeRuns = nullptr;
    std::atomic<std::uint64_t> reservedBytes{0};
    std::array<LiveCountPart, kOwnedLiveCountParts + 1> liveBlocks;
  };

  // Each thread's cache of free blocks. Trivially destructible, so it can still be consulted
  // while the thread's other objects are destroyed; the retirer hands its blocks back at thread
  // exit and from then on the thread trades with the shared lists directly.
  // Besides freed blocks it holds a run of never-used memory, carved one block at a time as blocks
  // are asked for: linking a whole batch of fresh blocks up front would touch every one of them in
  // a burst of cache misses, where carving spreads the misses over the work between. Once the
  // shared list of a size was found empty, the next kBatch blocks of that size are carved without
  // asking it again (`freshAllowance`).
  struct ThreadCache {
    std::array<FreeBlock*, kClassCount> heads{};
    std::array<std::uint32_t, kClassCount> counts{};
    std::array<std::uint32_t, kClassCount> freshAllowance{};
    char* carveCursor = nullptr;
    char* carveEnd = nullptr;
    LiveCountPart* liveCountPart = nullptr;  // none yet
    bool ownsLiveCountPart = false;
    bool retired = false;
  };

  struct ThreadCacheRetirer {
    ~ThreadCacheRetirer() {
      if (threadCache.ownsLiveCountPart) {
        // What the thread counted stays in the part for the next thread that claims it.
        // From here on the thread counts in the shared part (cacheOfThisThread answers nothing).
        threadCache.liveCountPart->claimed.store(false, std::memory_order_release);
      }
      giveRunShared(threadCache);
      for (std::size_t index = 0; index < kClassCount; ++index) {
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
    requireInvariant(bytes >= kSmallest && bytes <= kLargest && bytes % kStep == 0,
                     "a block size the allocator does not offer");
    return (bytes - kSmallest) / kStep;
  }

  // The calling thread's cache, or nothing once the thread has begun to exit.
  static ThreadCache* cacheOfThisThread() noexcept {
    static_cast<void>(&threadCacheRetirer);  // registers the retirer on the thread's first use
    return threadCache.retired ? nullptr : &threadCache;
  }

  // Adds `change` to the live count, in the part of the thread whose cache `cache` is (null for
  // a thread that has begun to exit). Inline for a thread that owns its part, as nearly every
  // allocation's does: the count is a plain store then.
  static void countLive(ThreadCache* cache, std::int64_t change) noexcept {
    if (cache != nullptr && cache->ownsLiveCountPart) [[likely]] {
      std::atomic<std::int64_t>& blocks = cache->liveCountPart->blocks;
      blocks.store(blocks.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
      return;
    }
    countLiveShared(cache, change);
  }
  // The same for a thread that owns no part (yet).
  [[gnu::noinline]] static void countLiveShared(ThreadCache* cache, std::int64_t change) noexcept;
  static void claimLiveCountPart(ThreadCache& cache) noexcept;
  static std::uint32_t takeSharedFreeBlocks(std::size_t index, FreeBlock*& head, std::uint32_t count);
  // Never-used memory for at least `bytes` and at most `wanted` bytes, from an ended thread's run
  // or the chunk source: where it starts and ends.
  static std::pair<char*, char*> carveShared(std::size_t bytes, std::size_t wanted);
  // Hands the cache's fresh run to the shared list of runs.
  static void giveRunShared(ThreadCache& cache) noexcept;
  // Cuts the memory from `begin` to `end` into blocks and hands each to `keep` with its class.
  template <typename Keep>
  static void cutIntoBlocks(char* begin, char* end, Keep&& keep) noexcept;
  // Turns the cache's fresh run into free blocks on its lists.
  static void linkUncarved(ThreadCache& cache) noexcept;
  static void giveShared(std::size_t index, FreeBlock*& head, std::uint32_t count);
  static void* takeBlock(ThreadCache* cache, std::size_t index, std::size_t bytes);
  static void* takeBlockWithoutCache(std::size_t index, std::size_t bytes);

  static inline thread_local constinit ThreadCache threadCache{};
  static inline thread_local ThreadCacheRetirer threadCacheRetirer;
};

template <typename Sizes>
std::int64_t FixedBlockAllocator<Sizes>::liveBlockCount() noexcept {
  std::int64_t blocks = 0;
  for (const LiveCountPart& part : shared().liveBlocks) {
    blocks += part.blocks.load(std::memory_order_relaxed);
  }
  return blocks;
}

template <typename Sizes>
void FixedBlockAllocator<Sizes>::claimLiveCountPart(ThreadCache& cache) noexcept {
  auto& parts = shared().liveBlocks;
  for (std::size_t index = 0; index < kOwnedLiveCountParts; ++index) {
    // Acquire: the thread that gave the part up wrote its count before it did.
    if (!parts[index].claimed.load(std::memory_order_relaxed) &&
        !parts[index].claimed.exchange(true, std::memory_order_acquire)) {
      cache.liveCountPart = &parts[index];
      cache.ownsLiveCountPart = true;
      return;
    }
  }
  cache.liveCountPart = &parts[kSharedLiveCountPart];
}

template <typename Sizes>
void FixedBlockAllocator<Sizes>::countLiveShared(ThreadCache* cache, std::int64_t change) noexcept {
  if (cache == nullptr) {
    shared().liveBlocks[kSharedLiveCountPart].blocks.fetch_add(change, std::memory_order_relaxed);
    return;
  }
  if (cache->liveCountPart == nullptr) {
    claimLiveCountPart(*cache);
  }
  std::atomic<std::int64_t>& blocks = cache->liveCountPart->blocks;
  if (cache->ownsLiveCountPart) {
    blocks.store(blocks.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
  } else {
    blocks.fetch_add(change, std::memory_order_relaxed);
  }
}

// Moves up to `count` freed blocks of class `index` from the shared free list onto `head`.
template <typename Sizes>
std::uint32_t FixedBlockAllocator<Sizes>::takeSharedFreeBlocks(std::size_t index, FreeBlock*& head,
                                                               std::uint32_t count) {
  SharedState& state = shared();
  std::lock_guard guard(state.lock);
  std::uint32_t taken = 0;
  while (taken < count && state.freeLists[index] != nullptr) {
    FreeBlock* block = state.freeLists[index];
    state.freeLists[index] = nextOf(block);
    setNext(block, head);
    head = block;
    ++taken;
  }
  return taken;
}

template <typename Sizes>
template <typename Keep>
void FixedBlockAllocator<Sizes>::cutIntoBlocks(char* begin, char* end, Keep&& keep) noexcept {
  // Every length of at least kSmallest bytes is a sum of block sizes, so nothing is lost.
  auto left = static_cast<std::size_t>(end - begin);
  while (left >= kSmallest) {
    std::size_t bytes = std::min(left, kLargest);
    if (left - bytes != 0 && left - bytes < kSmallest) {
      bytes = left - kSmallest;
    }
    keep(classIndex(bytes), static_cast<FreeBlock*>(static_cast<void*>(begin)));
    begin += bytes;
    left -= bytes;
  }
}

template <typename Sizes>
std::pair<char*, char*> FixedBlockAllocator<Sizes>::carveShared(std::size_t bytes, std::size_t wanted) {
  SharedState& state = shared();
  std::lock_guard guard(state.lock);
  const auto keepShared = [&state](std::size_t index, FreeBlock* block) {
    setNext(block, state.freeLists[index]);
    state.freeLists[index] = block;
  };
  while (state.freeRuns != nullptr) {
    FreeRun* run = state.freeRuns;
    state.freeRuns = nextOf(run);
    char* begin = static_cast<char*>(static_cast<void*>(run));
    char* end = endOf(run);
    if (static_cast<std::size_t>(end - begin) >= bytes) {
      return {begin, end};
    }
    cutIntoBlocks(begin, end, keepShared);
  }
  // Whole multiples of 8 keep the shared source's runs 8-byte aligned for every allocator.
  const auto multipleOf8 = [](std::size_t value) { return (value + 7) & ~std::size_t{7}; };
  const std::span<std::byte> run = PrefaultedChunkSource::shared().take(multipleOf8(bytes), multipleOf8(wanted));
  state.reservedBytes.fetch_add(run.size(), std::memory_order_relaxed);
  char* first = reinterpret_cast<char*>(run.data());
  return {first, first + run.size()};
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
    last = nextOf(last);
  }
  head = nextOf(last);
  SharedState& state = shared();
  std::lock_guard guard(state.lock);
  setNext(last, state.freeLists[index]);
  state.freeLists[index] = first;
}

template <typename Sizes>
void FixedBlockAllocator<Sizes>::giveRunShared(ThreadCache& cache) noexcept {
  const auto left = static_cast<std::size_t>(cache.carveEnd - cache.carveCursor);
  if (left >= kSmallest) {
    SharedState& state = shared();
    std::lock_guard guard(state.lock);
    if (left >= kFreeRunHeaderBytes) {
      state.freeRuns = makeRun(cache.carveCursor, cache.carveEnd, state.freeRuns);
    } else {
      cutIntoBlocks(cache.carveCursor, cache.carveEnd, [&state](std::size_t index, FreeBlock* block) {
        setNext(block, state.freeLists[index]);
        state.freeLists[index] = block;
      });
    }
  }
  cache.carveCursor = cache.carveEnd;
}

template <typename Sizes>
void FixedBlockAllocator<Sizes>::linkUncarved(ThreadCache& cache) noexcept {
  cutIntoBlocks(cache.carveCursor, cache.carveEnd, [&cache](std::size_t index, FreeBlock* block) {
    setNext(block, cache.heads[index]);
    cache.heads[index] = block;
    ++cache.counts[index];
  });
  cache.carveCursor = cache.carveEnd;
}

template <typename Sizes>
void* FixedBlockAllocator<Sizes>::takeBlockWithoutCache(std::size_t index, std::size_t bytes) {
  FreeBlock* single = nullptr;
  if (takeSharedFreeBlocks(index, single, 1) == 1) {
    return single;
  }
  return carveShared(bytes, bytes).first;
}

template <typename Sizes>
void* FixedBlockAllocator<Sizes>::takeBlock(ThreadCache* cache, std::size_t index, std::size_t bytes) {
  if constexpr (kUseSystemAllocator && kInSharedRange) {
    return carveShared(bytes, bytes).first;
  } else if constexpr (kUseSystemAllocator) {
    return ::operator new(bytes);
  }
  if (cache == nullptr) {
    return takeBlockWithoutCache(index, bytes);
  }
  if (cache->counts[index] == 0) {
    // Freed blocks first; fresh memory only when no thread has any to give back.
    if (cache->freshAllowance[index] == 0) {
      cache->counts[index] = takeSharedFreeBlocks(index, cache->heads[index], kBatch);
      cache->freshAllowance[index] = cache->counts[index] == 0 ? kBatch : 0;
    }
    if (cache->counts[index] == 0) {
      if (static_cast<std::size_t>(cache->carveEnd - cache->carveCursor) < bytes) {
        linkUncarved(*cache);
        if (cache->counts[index] == 0) {
          std::tie(cache->carveCursor, cache->carveEnd) = carveShared(bytes, kRunBytes);
        }
      }
      if (cache->counts[index] == 0) {
        --cache->freshAllowance[index];
        void* fresh = cache->carveCursor;
        cache->carveCursor += bytes;
        return fresh;
      }
    }
  }
  FreeBlock* block = cache->heads[index];
  cache->heads[index] = nextOf(block);
  --cache->counts[index];
  return block;
}

template <typename Sizes>
void* FixedBlockAllocator<Sizes>::allocate(std::size_t bytes) {
  ThreadCache* cache = cacheOfThisThread();
  void* block = takeBlock(cache, classIndex(bytes), bytes);
  // Counted once the block is had, so a failed allocation leaves the count true.
  countLive(cache, 1);
  return block;
}

template <typename Sizes>
void FixedBlockAllocator<Sizes>::deallocate(void* block, std::size_t bytes) noexcept {
  const std::size_t index = classIndex(bytes);
  ThreadCache* cache = cacheOfThisThread();
  countLive(cache, -1);
  if constexpr (kUseSystemAllocator && kInSharedRange) {
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker scans the chunks (PrefaultedChunkSource): a dead block keeps nothing alive.
    std::memset(block, 0, bytes);
    ASAN_POISON_MEMORY_REGION(block, (bytes + 7) & ~std::size_t{7});  // as carved: whole multiples of 8
#endif
    return;
  } else if constexpr (kUseSystemAllocator) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  if (cache == nullptr) {
    setNext(freed, nullptr);
    giveShared(index, freed, 1);
    return;
  }
  setNext(freed, cache->heads[index]);
  cache->heads[index] = freed;
  if (++cache->counts[index] > kCacheLimit) {
    giveShared(index, cache->heads[index], kCacheLimit / 2);
    cache->counts[index] -= kCacheLimit / 2;
  }
}

}  // namespace quorrel
