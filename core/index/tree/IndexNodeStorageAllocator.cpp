#include "core/index/tree/IndexNodeStorageAllocator.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUseSystemAllocator = true;
#else
constexpr bool kUseSystemAllocator = false;
#endif

constexpr std::size_t kClassCount = std::size(IndexNodeStorageAllocator::kBlockSizes);
constexpr std::size_t kChunkBytes = 1024 * 1024;
// A thread cache holds at most kCacheLimit blocks per size and trades kBatch at a time.
constexpr std::uint32_t kBatch = 64;
constexpr std::uint32_t kCacheLimit = 4 * kBatch;

struct FreeBlock {
  FreeBlock* next;
};

std::size_t classIndex(std::size_t bytes) noexcept {
  for (std::size_t index = 0; index < kClassCount; ++index) {
    if (IndexNodeStorageAllocator::kBlockSizes[index] == bytes) {
      return index;
    }
  }
  invariantFailure("node storage size without a block class");
}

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

// Never destroyed: storages may be freed while the process exits.
SharedState& shared() {
  static SharedState* state = new SharedState;
  return *state;
}

// Moves up to `count` blocks of class `index` from the shared state onto `head`.
std::uint32_t takeShared(std::size_t index, FreeBlock*& head, std::uint32_t count) {
  SharedState& state = shared();
  SharedClass& sharedClass = state.classes[index];
  const std::size_t blockBytes = IndexNodeStorageAllocator::kBlockSizes[index];
  std::lock_guard guard(sharedClass.lock);
  std::uint32_t taken = 0;
  while (taken < count && sharedClass.freeList != nullptr) {
    FreeBlock* block = sharedClass.freeList;
    sharedClass.freeList = block->next;
    block->next = head;
    head = block;
    ++taken;
  }
  while (taken < count) {
    if (sharedClass.carveCursor == sharedClass.carveEnd) {
      auto* chunk = static_cast<char*>(std::malloc(kChunkBytes));
      if (chunk == nullptr) {
        throw std::bad_alloc();
      }
      state.reservedBytes.fetch_add(kChunkBytes, std::memory_order_relaxed);
      sharedClass.carveCursor = chunk;
      sharedClass.carveEnd = chunk + kChunkBytes / blockBytes * blockBytes;
    }
    auto* block = static_cast<FreeBlock*>(static_cast<void*>(sharedClass.carveCursor));
    sharedClass.carveCursor += blockBytes;
    block->next = head;
    head = block;
    ++taken;
  }
  return taken;
}

// Hands `count` blocks from the front of `head` back to the shared free list.
void giveShared(std::size_t index, FreeBlock*& head, std::uint32_t count) {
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

// Each thread's cache of free blocks. Trivially destructible, so it can still be consulted while
// the thread's other objects are destroyed; the retirer hands its blocks back at thread exit and
// from then on the thread trades with the shared lists directly.
struct ThreadCache {
  std::array<FreeBlock*, kClassCount> heads{};
  std::array<std::uint32_t, kClassCount> counts{};
  bool retired = false;
};

thread_local constinit ThreadCache threadCache{};

struct ThreadCacheRetirer {
  ~ThreadCacheRetirer() {
    for (std::size_t index = 0; index < kClassCount; ++index) {
      giveShared(index, threadCache.heads[index], threadCache.counts[index]);
      threadCache.counts[index] = 0;
    }
    threadCache.retired = true;
  }
};

thread_local ThreadCacheRetirer threadCacheRetirer;

// The calling thread's cache, or nothing once the thread has begun to exit.
ThreadCache* cacheOfThisThread() noexcept {
  static_cast<void>(&threadCacheRetirer);  // registers the retirer on the thread's first use
  return threadCache.retired ? nullptr : &threadCache;
}

// A free block of class `index`, or bad_alloc when the system has no memory left.
void* takeBlock(std::size_t index, std::size_t bytes) {
  if constexpr (kUseSystemAllocator) {
    return ::operator new(bytes);
  }
  ThreadCache* cache = cacheOfThisThread();
  if (cache == nullptr) {
    FreeBlock* single = nullptr;
    takeShared(index, single, 1);
    return single;
  }
  if (cache->counts[index] == 0) {
    cache->counts[index] = takeShared(index, cache->heads[index], kBatch);
  }
  FreeBlock* block = cache->heads[index];
  cache->heads[index] = block->next;
  --cache->counts[index];
  return block;
}

}  // namespace

void* IndexNodeStorageAllocator::allocate(std::size_t bytes) {
  void* block = takeBlock(classIndex(bytes), bytes);
  // Counted once the block is had, so a failed allocation leaves the count true.
  shared().liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void IndexNodeStorageAllocator::deallocate(void* block, std::size_t bytes) noexcept {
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

std::int64_t IndexNodeStorageAllocator::liveBlockCount() noexcept {
  return shared().liveBlocks.load(std::memory_order_relaxed);
}

std::uint64_t IndexNodeStorageAllocator::reservedBytes() noexcept {
  return shared().reservedBytes.load(std::memory_order_relaxed);
}

}  // namespace quorrel
