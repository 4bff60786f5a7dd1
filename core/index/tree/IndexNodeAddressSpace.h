#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quorrel {

class IndexNodeStorage;

// Index nodes and their children blocks are named by 32 bits instead of an 8-byte address, which
// halves every children array and a folder's link to its block: each lies in the range the shared
// chunk source reserves (16 GiB), and a reference counts 4-byte units from one unit before the
// range's start, so that 0 names nothing.
class IndexNodeAddressSpace {
 public:
  static constexpr std::size_t kUnitBytes = 4;

  // The reference of a block of at least 8 bytes in the range. A block outside it (the process's
  // trees outgrew the range, or the system refused to reserve it) stops the process with that
  // message before anything refers to the block.
  // Inline: every new node takes one; the first call, and a block outside, take the slow path.
  static std::uint32_t referenceOf(const void* block) noexcept {
    // Acquired first: who sees the range known sees the origin set, which was stored before it.
    const std::uintptr_t blockStarts = rangeBlockStarts_.load(std::memory_order_acquire);
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(block) - rangeBegin_.load(std::memory_order_relaxed);
    if (offset < blockStarts) [[likely]] {
      return static_cast<std::uint32_t>(offset / kUnitBytes + 1);
    }
    return referenceOfChecked(block);
  }
  // The reference of a block that was reached through one, so lies in the range: no check.
  static std::uint32_t referenceOfReached(const void* block) noexcept {
    const auto offset = static_cast<const char*>(block) - origin_.load(std::memory_order_relaxed);
    return static_cast<std::uint32_t>(static_cast<std::uintptr_t>(offset) / kUnitBytes);
  }
  // Inline: every reading of a node passes through here.
  static void* addressAt(std::uint32_t reference) noexcept {
    return origin_.load(std::memory_order_relaxed) + std::uintptr_t{reference} * kUnitBytes;
  }
  static IndexNodeStorage* storageAt(std::uint32_t reference) noexcept {
    return static_cast<IndexNodeStorage*>(addressAt(reference));
  }

 private:
  // Set once, before the first reference is handed out; a reference reaches another thread only
  // through the synchronisation that hands over its tree, so relaxed loads see it.
  static inline constinit std::atomic<char*> origin_{nullptr};
  // The range's start, and how many of its bytes may start a block, once known (0 before).
  static inline constinit std::atomic<std::uintptr_t> rangeBegin_{0};
  static inline constinit std::atomic<std::uintptr_t> rangeBlockStarts_{0};

  static std::uint32_t referenceOfChecked(const void* block) noexcept;
};

}  // namespace quorrel
