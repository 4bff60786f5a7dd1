#pragma once

#include <cstddef>

namespace quorrel {

// The usable size the system allocator (glibc malloc) really hands out for a request of
// `requestedBytes`: a chunk is the request plus an 8-byte header rounded up to 16, at least 32,
// and the caller may use all of it but the header. Memory estimates of the index use this so that
// they match what the process really pays.
std::size_t mallocGoodSize(std::size_t requestedBytes) noexcept;

}  // namespace quorrel
