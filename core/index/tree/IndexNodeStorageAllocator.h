#pragma once

#include <cstddef>
#include <cstdint>

namespace quorrel {

// Memory for index node storages. A scan holds millions of small, equally sized storages, and a
// general allocator adds a header and rounds every one of them up; this one carves them from
// large chunks in a few fixed sizes with no per-block overhead. Blocks may be freed on any thread
// (readers drop published trees); each thread keeps a small cache of free blocks and trades them
// with one shared list in batches. Freed memory is kept for reuse by later storages, not returned
// to the system.
//
// Under AddressSanitizer every block comes from the general allocator, so use-after-free of a
// storage stays detectable.
class IndexNodeStorageAllocator {
 public:
  // The block sizes on offer; a request must be one of them.
  static constexpr std::size_t kBlockSizes[] = {48, 56, 64};

  static void* allocate(std::size_t bytes);
  static void deallocate(void* block, std::size_t bytes) noexcept;

  // Blocks handed out and not yet freed, process-wide.
  static std::int64_t liveBlockCount() noexcept;
  // Bytes taken from the system for blocks (live, cached or free), process-wide.
  static std::uint64_t reservedBytes() noexcept;
};

}  // namespace quorrel
