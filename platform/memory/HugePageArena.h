#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace quorrel {

// Memory for many arrays made at once and dropped together, such as the children arrays of a
// document of millions of nodes: taken from the system in blocks that grow to 32 MiB and are
// advised for huge pages (HugePages.h), so that first touching hundreds of megabytes costs a
// fault per 2 MiB rather than per 4 KiB, which on a virtual machine is most of the time spent
// building them. An array is never freed on its own: the blocks go back to the system with the
// arena. Reference-counted by its allocators (HugePageArenaAllocator.h), which are its only
// owners. Allocation takes a lock, so arrays of one arena may be grown on any thread.
class HugePageArena {
 public:
  HugePageArena() = default;
  HugePageArena(const HugePageArena&) = delete;
  HugePageArena& operator=(const HugePageArena&) = delete;
  ~HugePageArena();

  // `bytes` bytes aligned for any type; throws std::bad_alloc when the system has no memory.
  void* allocate(std::size_t bytes);

  void retain() noexcept { references_.fetch_add(1, std::memory_order_relaxed); }
  // Drops a reference; the last one deletes the arena.
  void release() noexcept;

 private:
  std::atomic<std::size_t> references_{0};
  std::mutex mutex_;
  std::vector<std::span<std::byte>> blocks_;  // mapped from the system, the newest last
  std::size_t used_ = 0;                      // bytes handed out of the newest block
  std::size_t nextBlockBytes_ = 0;
};

}  // namespace quorrel
