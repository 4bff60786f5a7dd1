#pragma once

#include <array>
#include <cstddef>

#include "core/index/tree/FixedBlockAllocator.h"

namespace quorrel {

// The block sizes of index node storages.
struct IndexNodeStorageBlockSizes {
  static constexpr std::array<std::size_t, 3> values{48, 56, 64};
};

// Memory for index node storages: a scan holds millions of them in these few sizes.
using IndexNodeStorageAllocator = FixedBlockAllocator<IndexNodeStorageBlockSizes>;

}  // namespace quorrel
