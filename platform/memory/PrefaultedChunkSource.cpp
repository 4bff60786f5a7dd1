#include "platform/memory/PrefaultedChunkSource.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/invariant/Invariant.h"
#include "platform/memory/HugePages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quorrel {
namespace {

constexpr std::uintptr_t kPrefaultedChunkAlignment = PrefaultedChunkSource::kChunkBytes;

// Faults the chunk in on the calling thread. Kernels before 5.14 refuse, which only leaves the
// faults to the first writes.
void makeChunkResident(std::byte* chunk) noexcept {
  static_cast<void>(::madvise(chunk, PrefaultedChunkSource::kChunkBytes, MADV_POPULATE_WRITE));
}

// `bytes` of address space (a multiple of the chunk size) aligned to a chunk, mapped with `protection`,
// or nothing. Twice the size, then the unaligned ends cut off: mmap aligns to pages only.
std::byte* mapAlignedChunks(std::size_t bytes, int protection, int extraFlags) noexcept {
  const std::size_t span = bytes + kPrefaultedChunkAlignment;
  void* mapped = ::mmap(nullptr, span, protection, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
  if (mapped == MAP_FAILED) {
    return nullptr;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (begin + kPrefaultedChunkAlignment - 1) & ~(kPrefaultedChunkAlignment - 1);
  if (aligned != begin) {
    ::munmap(mapped, aligned - begin);
  }
  const std::uintptr_t end = aligned + bytes;
  if (end != begin + span) {
    ::munmap(reinterpret_cast<void*>(end), begin + span - end);
  }
  return reinterpret_cast<std::byte*>(aligned);
}

}  // namespace

PrefaultedChunkSource::PrefaultedChunkSource(std::size_t rangeBytes) noexcept {
  const std::size_t bytes = (rangeBytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
  // Address space only: nothing is committed (or counted against the system's limit) until used.
  rangeBegin_ = mapAlignedChunks(bytes, PROT_NONE, MAP_NORESERVE);
  rangeNext_ = rangeBegin_;
  rangeEnd_ = rangeBegin_ == nullptr ? nullptr : rangeBegin_ + bytes;
}

PrefaultedChunkSource& PrefaultedChunkSource::shared() {
  static PrefaultedChunkSource* const source = new PrefaultedChunkSource(kSharedRangeBytes);
  return *source;
}

std::byte* PrefaultedChunkSource::commitRangeChunk() noexcept {
  if (rangeNext_ == rangeEnd_ || ::mprotect(rangeNext_, kChunkBytes, PROT_READ | PROT_WRITE) != 0) {
    return nullptr;
  }
  return std::exchange(rangeNext_, rangeNext_ + kChunkBytes);
}

std::byte* PrefaultedChunkSource::mapChunk(bool hugePages) noexcept {
  std::byte* chunk = commitRangeChunk();
  if (chunk == nullptr) {
    chunk = mapAlignedChunks(kChunkBytes, PROT_READ | PROT_WRITE, 0);
  }
  if (chunk == nullptr) {
    return nullptr;
  }
  if (hugePages) {
    adviseHugePages(chunk, kChunkBytes);
  }
#if defined(__SANITIZE_ADDRESS__)
  // Blocks carved here may hold the only pointers to heap blocks (an index node to its folder's
  // children), and the leak checker would call those leaked: it scans the chunk for pointers.
  __lsan_register_root_region(chunk, kChunkBytes);
#endif
  mappedBytes_.fetch_add(kChunkBytes, std::memory_order_relaxed);
  return chunk;
}

void PrefaultedChunkSource::startChunk() {
  std::byte* chunk = spare_ != nullptr ? std::exchange(spare_, nullptr) : mapChunk(false);
  if (chunk == nullptr) {
    throw std::bad_alloc();
  }
  spareDue_ = cursor_ != nullptr;
  cursor_ = chunk;
  end_ = chunk + kChunkBytes;
}

void PrefaultedChunkSource::prepareSpareWhenDue() {
  if (!spareDue_ || static_cast<std::size_t>(end_ - cursor_) > kChunkBytes / 4) {
    return;
  }
  spareDue_ = false;
  spare_ = mapChunk(true);  // none when the system is short: the next chunk is mapped when begun
  if (spare_ != nullptr) {
    BlockingWorkExecutor::shared().postWaitingWork([spare = spare_] { makeChunkResident(spare); });
  }
}

PrefaultedChunkSource::Burst& PrefaultedChunkSource::Burst::operator=(Burst&& other) noexcept {
  if (this != &other) {
    end();
    source_ = std::exchange(other.source_, nullptr);
  }
  return *this;
}

void PrefaultedChunkSource::Burst::end() noexcept {
  if (PrefaultedChunkSource* const source = std::exchange(source_, nullptr)) {
    source->endBurst();
  }
}

PrefaultedChunkSource::Burst PrefaultedChunkSource::beginBurst() noexcept {
  std::lock_guard lock(mutex_);
  openBursts_ += 1;
  return Burst(*this);
}

void PrefaultedChunkSource::endBurst() noexcept {
  std::lock_guard lock(mutex_);
  openBursts_ -= 1;
  if (openBursts_ == 0) {
    releaseSpare();
    releaseUnusedEnd();
  }
}

void PrefaultedChunkSource::releaseUnusedEnd() noexcept {
  const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto* const firstUnusedPage =
      reinterpret_cast<std::byte*>((reinterpret_cast<std::uintptr_t>(cursor_) + pageBytes - 1) & ~(pageBytes - 1));
  if (givenBackFrom_ != nullptr || firstUnusedPage >= end_) {
    return;
  }
  static_cast<void>(::madvise(firstUnusedPage, static_cast<std::size_t>(end_ - firstUnusedPage), MADV_DONTNEED));
  givenBackFrom_ = firstUnusedPage;
  mappedBytes_.fetch_sub(static_cast<std::uint64_t>(end_ - firstUnusedPage), std::memory_order_relaxed);
}

void PrefaultedChunkSource::releaseSpare() noexcept {
  spareDue_ = false;  // the next chunk begun has one made ready again
  if (spare_ == nullptr) {
    return;
  }
  std::byte* const spare = std::exchange(spare_, nullptr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_unregister_root_region(spare, kChunkBytes);
#endif
  // A task still making it resident later finds it inaccessible or gone, and fails harmlessly.
  if (spare + kChunkBytes == rangeNext_) {
    // The range's last committed chunk: uncommitted, and the next one the range gives again.
    static_cast<void>(::madvise(spare, kChunkBytes, MADV_DONTNEED));
    static_cast<void>(::mprotect(spare, kChunkBytes, PROT_NONE));
    rangeNext_ = spare;
  } else {
    ::munmap(spare, kChunkBytes);
  }
  mappedBytes_.fetch_sub(kChunkBytes, std::memory_order_relaxed);
}

std::span<std::byte> PrefaultedChunkSource::take(std::size_t atLeast, std::size_t atMost) {
  requireInvariant(0 < atLeast && atLeast <= atMost && atMost <= kChunkBytes, "a run the chunks cannot hold");
  std::lock_guard lock(mutex_);
  if (static_cast<std::size_t>(end_ - cursor_) < atLeast) {
    givenBackFrom_ = nullptr;  // left unused for good, so uncounted for good
    startChunk();
  } else if (givenBackFrom_ != nullptr) {
    mappedBytes_.fetch_add(static_cast<std::uint64_t>(end_ - std::exchange(givenBackFrom_, nullptr)),
                           std::memory_order_relaxed);
  }
  const std::span<std::byte> run(cursor_, std::min(atMost, static_cast<std::size_t>(end_ - cursor_)));
  cursor_ += run.size();
  prepareSpareWhenDue();
  return run;
}

}  // namespace quorrel
