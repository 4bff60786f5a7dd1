#pragma once

#include <array>
#include <cstddef>

#include "core/index/tree/FixedBlockAllocator.h"

namespace quorrel {

// The block sizes of index node storages: a storage holds its name, so they run in steps of 8
// from the smallest (no name, no children) up to 256 bytes; longer ones come from malloc.
struct IndexNodeStorageBlockSizes {
  static constexpr std::array<std::size_t, 30> values = [] {
    std::array<std::size_t, 30> sizes{};
    for (std::size_t index = 0; index < sizes.size(); ++index) {
      sizes[index] = 24 + 8 * index;
    }
    return sizes;
  }();
};

// Memory for index node storages: a scan holds millions of them in these few sizes.
using IndexNodeStorageAllocator = FixedBlockAllocator<IndexNodeStorageBlockSizes>;

}  // namespace quorrel
