#include "platform/memory/MallocGoodSize.h"

#include <algorithm>

#include "platform/heap/Jemalloc.h"

namespace quorrel {

namespace {
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kChunkAlignment = 16;
constexpr std::size_t kMinimumChunk = 32;
}  // namespace

std::size_t mallocGoodSize(std::size_t requestedBytes) noexcept {
  // jemalloc answers 0 beyond its largest size class; the rule below never answers less than asked.
  if (runsOnJemalloc()) {
    if (const std::size_t size = nallocx(std::max<std::size_t>(requestedBytes, 1), 0); size != 0) {
      return size;
    }
  }
  const std::size_t chunk = (requestedBytes + kChunkHeader + kChunkAlignment - 1) & ~(kChunkAlignment - 1);
  return std::max(chunk, kMinimumChunk) - kChunkHeader;
}

}  // namespace quorrel
