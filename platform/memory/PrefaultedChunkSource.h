#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>

namespace quorrel {

// Fresh memory for allocators that carve it into blocks, handed out in runs cut from chunks of
// kChunkBytes, aligned to their size, taken from the system and never given back. Once a second
// chunk is begun, demand is taken to last: once three quarters of each chunk begun are used, the
// next one is mapped, advised for huge pages (HugePages.h) and made resident by a background task,
// so that the threads carving blocks meet no page faults, which on a virtual machine cost more than
// the work they interrupt, nor the kernel's search for a free huge page. That takes a few
// milliseconds, and a scan adding a million entries a second takes over ten to use a quarter
// chunk; until then no spare is held, so a scan's peak holds one a quarter of the time on average,
// not half. The first two chunks have small pages faulted in as they are used: a process that
// needs little memory takes no huge page. Making memory resident is only a hint to the kernel:
// where it is refused the first writes fault as usual.
//
// The block allocators of the process share one source, so that between them they leave one
// chunk partly used and hold one ready, not one each. Any thread may take memory.
//
// A source may be given a range of address space, reserved up front and committed a chunk at a
// time, from which it takes its chunks while the range lasts: blocks carved there can be named by
// their 32-bit offset in it (index nodes are). Beyond the range chunks are mapped anywhere.
class PrefaultedChunkSource {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
  // The shared source's range: 16 GiB, what a 32-bit count of 4-byte units names.
  static constexpr std::size_t kSharedRangeBytes = std::size_t{1} << 34;

  // The source of the process's block allocators, with a range of kSharedRangeBytes. Never
  // destroyed: blocks outlive everything.
  static PrefaultedChunkSource& shared();

  PrefaultedChunkSource() = default;
  // A source with a range of `rangeBytes` (rounded up to whole chunks); without one when the
  // system refuses to reserve it.
  explicit PrefaultedChunkSource(std::size_t rangeBytes) noexcept;
  PrefaultedChunkSource(const PrefaultedChunkSource&) = delete;
  PrefaultedChunkSource& operator=(const PrefaultedChunkSource&) = delete;
  // Leaves everything mapped: blocks carved from the chunks may outlive the source, and so may
  // the task making the spare resident.
  ~PrefaultedChunkSource() = default;

  // Fresh memory of at least `atLeast` and at most `atMost` bytes, 8-byte aligned when both are
  // multiples of 8 (at most kChunkBytes): carved from the current chunk while it has `atLeast`
  // left, else from the next (the rest of the current one, less than `atLeast`, goes unused).
  // std::bad_alloc when the system has no memory.
  std::span<std::byte> take(std::size_t atLeast, std::size_t atMost);

  // Bytes mapped: the chunks begun and the one made ready ahead, less the unused pages at the end
  // of a chunk that were given back (see Burst) and not taken since.
  std::uint64_t mappedBytes() const noexcept { return mappedBytes_.load(std::memory_order_relaxed); }

  // A burst of demand (a scan building its tree), open for as long as it lives or until end().
  // Once the last open burst ends, the chunk made ready ahead goes back to the system, and so do
  // the whole pages not yet used at the end of the current chunk (made resident ahead too, and on
  // average half a chunk): an idle process keeps no unused memory resident, and a scan still
  // running keeps the chunk it is about to use. The next run taken faults those pages in again as
  // they are used; the next chunk begun has another made ready behind it again.
  class Burst {
   public:
    Burst() = default;
    Burst(Burst&& other) noexcept : source_(std::exchange(other.source_, nullptr)) {}
    Burst& operator=(Burst&& other) noexcept;
    ~Burst() { end(); }

    // Does nothing when the burst has ended already.
    void end() noexcept;

   private:
    friend class PrefaultedChunkSource;
    explicit Burst(PrefaultedChunkSource& source) noexcept : source_(&source) {}

    PrefaultedChunkSource* source_ = nullptr;
  };

  [[nodiscard]] Burst beginBurst() noexcept;

  // The reserved range, committed or not (empty without one).
  std::span<std::byte> range() const noexcept { return {rangeBegin_, rangeEnd_}; }

 private:
  // A chunk from the system, or nothing when it has none.
  std::byte* mapChunk(bool hugePages) noexcept;
  // The range's next chunk made usable, or nothing when the range is used up or the system refuses.
  std::byte* commitRangeChunk() noexcept;
  // Moves on to the spare or a new chunk; once demand lasts, the next one is due to be made ready.
  void startChunk();
  // Maps the next chunk and has it made resident, once the current one is three quarters used.
  void prepareSpareWhenDue();
  void endBurst() noexcept;
  void releaseSpare() noexcept;  // with mutex_ held
  // Gives back the current chunk's unused whole pages; with mutex_ held.
  void releaseUnusedEnd() noexcept;

  std::mutex mutex_;
  std::byte* cursor_ = nullptr;  // the unused rest of the current chunk
  std::byte* end_ = nullptr;
  std::byte* givenBackFrom_ = nullptr;  // the current chunk's pages from here on were given back
  std::byte* spare_ = nullptr;  // mapped ahead, being made resident or already so
  bool spareDue_ = false;       // the current chunk is to have a spare once three quarters used
  std::size_t openBursts_ = 0;
  std::byte* rangeBegin_ = nullptr;
  std::byte* rangeNext_ = nullptr;  // the first chunk of the range not yet committed
  std::byte* rangeEnd_ = nullptr;
  std::atomic<std::uint64_t> mappedBytes_{0};
};

}  // namespace quorrel
