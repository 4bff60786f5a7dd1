/*
 * Finds the range that index node blocks lie in on first use and publishes it, so that the inline
 * referenceOf can check later blocks without coming here; a block outside the range stops the
 * process.
 */
#include "core/index/tree/IndexNodeAddressSpace.h"

#include <span>

#include "platform/invariant/Invariant.h"
#include "platform/memory/PrefaultedChunkSource.h"

namespace quorrel {

std::uint32_t IndexNodeAddressSpace::referenceOfChecked(const void* block) noexcept {
  static const std::span<std::byte> range = [] {
    const std::span<std::byte> reserved = PrefaultedChunkSource::shared().range();
    origin_.store(reinterpret_cast<char*>(reserved.data()) - kUnitBytes, std::memory_order_relaxed);
    if (reserved.size() >= 2 * kUnitBytes) {
      rangeBegin_.store(reinterpret_cast<std::uintptr_t>(reserved.data()), std::memory_order_relaxed);
      // Stored last, with release: a thread that acquires a non-zero value here also sees the
      // origin and the range's start.
      rangeBlockStarts_.store(reserved.size() - 2 * kUnitBytes + 1, std::memory_order_release);
    }
    return reserved;
  }();
  static_assert(PrefaultedChunkSource::kSharedRangeBytes / kUnitBytes <= std::uint64_t{1} << 32,
                "every unit of the range has a 32-bit reference");
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  const auto begin = reinterpret_cast<std::uintptr_t>(range.data());
  // A block takes at least two units, so the range's last unit never starts one and every
  // reference stays below 2^32.
  requireInvariant(address >= begin && address + 2 * kUnitBytes <= begin + range.size(),
                   "index node outside the node range: the trees outgrew 16 GiB of nodes");
  // A block 8 bytes into the range gets 8 / 4 + 1 = 3.
  return static_cast<std::uint32_t>((address - begin) / kUnitBytes + 1);
}

}  // namespace quorrel
