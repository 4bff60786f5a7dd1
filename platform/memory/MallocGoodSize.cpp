#include "platform/memory/MallocGoodSize.h"

#include <algorithm>

#include "platform/memory/Jemalloc.h"

namespace quorrel {

namespace {
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kChunkAlignment = 16;
constexpr std::size_t kMinimumChunk = 32;
}  // namespace

std::size_t mallocGoodSize(std::size_t requestedBytes) noexcept {
  if (runsOnJemalloc()) {
    return nallocx(std::max<std::size_t>(requestedBytes, 1), 0);
  }
  const std::size_t chunk = (requestedBytes + kChunkHeader + kChunkAlignment - 1) & ~(kChunkAlignment - 1);
  return std::max(chunk, kMinimumChunk) - kChunkHeader;
}

}  // namespace quorrel
