#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/index/tree/FixedBlockAllocator.h"

namespace quorrel {

// The block sizes of index node storages, which hold their names, up to 256 bytes (a longer name is
// kept out of its storage). Storages need only 4-byte alignment and take sizes in steps of 4, which
// rounds a name up little: a folder's from 24 bytes (its core and its children, count and size
// slots), any other (a file's or a link's) from 16. Every storage lies in the shared range, where
// its 32-bit reference names it (IndexNodeAddressSpace).
template <std::size_t kSmallest, std::size_t kStep>
struct IndexNodeStorageBlockSizes {
  static constexpr bool kInSharedRange = true;
  static constexpr std::array<std::size_t, (256 - kSmallest) / kStep + 1> values = [] {
    std::array<std::size_t, (256 - kSmallest) / kStep + 1> sizes{};
    for (std::size_t index = 0; index < sizes.size(); ++index) {
      sizes[index] = kSmallest + kStep * index;
    }
    return sizes;
  }();
};

// Memory for index node storages: a scan holds millions of them in these few sizes.
struct IndexNodeStorageAllocator {
  using Folders = FixedBlockAllocator<IndexNodeStorageBlockSizes<24, 4>>;
  using Leaves = FixedBlockAllocator<IndexNodeStorageBlockSizes<16, 4>>;
  static constexpr std::size_t kLargestBlockBytes = 256;

  // Storages in carved blocks, process-wide.
  static std::int64_t liveBlockCount() noexcept { return Folders::liveBlockCount() + Leaves::liveBlockCount(); }
};

}  // namespace quorrel
