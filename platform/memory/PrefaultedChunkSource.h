#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace quorrel {

// Memory for allocators that carve it into blocks: chunks of kChunkBytes, aligned to their size
// and advised for huge pages (HugePages.h), taken from the system and never given back. Once a
// second chunk is asked for, demand is taken to last: each chunk handed out has the next one mapped
// behind it and made resident by a background task, so that the thread carving blocks meets no page
// faults, which on a virtual machine cost more than the work they interrupt. Making memory resident
// is only a hint to the kernel: where it is refused the first writes fault as usual.
//
// The block allocators of the process share one source, so that they hold one chunk ready between
// them, not one each. Any thread may take chunks.
class PrefaultedChunkSource {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

  // The source of the process's block allocators. Never destroyed: blocks outlive everything.
  static PrefaultedChunkSource& shared();

  PrefaultedChunkSource() = default;
  PrefaultedChunkSource(const PrefaultedChunkSource&) = delete;
  PrefaultedChunkSource& operator=(const PrefaultedChunkSource&) = delete;
  // Leaves everything mapped: blocks carved from the chunks may outlive the source, and so may
  // the task making the spare resident.
  ~PrefaultedChunkSource() = default;

  // kChunkBytes of fresh memory; std::bad_alloc when the system has none.
  std::byte* take();

  // Bytes mapped: the chunks handed out and the one made ready ahead.
  std::uint64_t mappedBytes() const noexcept { return mappedBytes_.load(std::memory_order_relaxed); }

 private:
  // A chunk from the system, or nothing when it has none.
  std::byte* mapChunk() noexcept;

  std::mutex mutex_;
  std::byte* spare_ = nullptr;  // mapped ahead, being made resident or already so
  bool demandLasts_ = false;    // set once a second chunk was asked for
  std::atomic<std::uint64_t> mappedBytes_{0};
};

}  // namespace quorrel
