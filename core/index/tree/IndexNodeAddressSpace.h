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
  static std::uint32_t referenceOf(const void* block) noexcept;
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
};

}  // namespace quorrel
