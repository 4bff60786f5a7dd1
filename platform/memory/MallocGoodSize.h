#pragma once

#include <cstddef>

namespace quorrel {

// The usable size the allocator that runs really hands out for a request of `requestedBytes`:
// jemalloc's size class, or under glibc's malloc a chunk of the request plus an 8-byte header
// rounded up to 16, at least 32, of which the caller may use all but the header. Memory estimates
// of the index use this so that they match what the process really pays.
std::size_t mallocGoodSize(std::size_t requestedBytes) noexcept;

}  // namespace quorrel
