#include "platform/memory/PrefaultedChunkSource.h"

#include <sys/mman.h>

#include <new>
#include <utility>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/memory/HugePages.h"

namespace quorrel {
namespace {

constexpr std::uintptr_t kPrefaultedChunkAlignment = PrefaultedChunkSource::kChunkBytes;

// Faults the chunk in on the calling thread. Kernels before 5.14 refuse, which only leaves the
// faults to the first writes.
void makeChunkResident(std::byte* chunk) noexcept {
  static_cast<void>(::madvise(chunk, PrefaultedChunkSource::kChunkBytes, MADV_POPULATE_WRITE));
}

}  // namespace

PrefaultedChunkSource& PrefaultedChunkSource::shared() {
  static PrefaultedChunkSource* const source = new PrefaultedChunkSource;
  return *source;
}

std::byte* PrefaultedChunkSource::mapChunk() noexcept {
  // Twice the size, then the unaligned ends cut off: mmap aligns to pages only.
  const std::size_t span = 2 * kChunkBytes;
  void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (begin + kPrefaultedChunkAlignment - 1) & ~(kPrefaultedChunkAlignment - 1);
  if (aligned != begin) {
    ::munmap(mapped, aligned - begin);
  }
  const std::uintptr_t end = aligned + kChunkBytes;
  if (end != begin + span) {
    ::munmap(reinterpret_cast<void*>(end), begin + span - end);
  }
  auto* chunk = reinterpret_cast<std::byte*>(aligned);
  adviseHugePages(chunk, kChunkBytes);
  mappedBytes_.fetch_add(kChunkBytes, std::memory_order_relaxed);
  return chunk;
}

std::byte* PrefaultedChunkSource::take() {
  std::lock_guard lock(mutex_);
  std::byte* chunk = spare_ != nullptr ? std::exchange(spare_, nullptr) : mapChunk();
  if (chunk == nullptr) {
    throw std::bad_alloc();
  }
  if (demandLasts_) {
    spare_ = mapChunk();  // none when the system is short: the next take maps its own
    if (spare_ != nullptr) {
      BlockingWorkExecutor::shared().postWaitingWork([spare = spare_] { makeChunkResident(spare); });
    }
  }
  demandLasts_ = true;
  return chunk;
}

}  // namespace quorrel
