#pragma once

#include <cstddef>
#include <cstdint>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// A seeded tree of `nodeCount` nodes shaped like the generated benchmark trees: folders of 2 to
// 12 entries (one in ten up to 40), each hung under a random earlier folder; names of common
// words with a running number and an extension; file sizes spread over many orders of magnitude.
// The same seed always gives the same tree. The root is named "synthetic".
IndexNode makeSyntheticTree(std::uint64_t seed, std::size_t nodeCount);

}  // namespace quorrel
