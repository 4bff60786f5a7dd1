#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory/MallocGoodSize.h"

namespace quorrel {

// Estimated heap bytes of a std::string of `byteCount` bytes made from that text (paths kept as
// metadata keys or identity references): up to 15 bytes it lives inside the string object and
// costs nothing; longer, it holds one block of its bytes plus a terminator at the allocator's
// good size. Node names follow their own rule (NodeName::estimatedHeapBytes).
inline std::uint64_t estimatedHeapStringBytes(std::size_t byteCount) noexcept {
  constexpr std::size_t kInlineCapacity = 15;
  return byteCount <= kInlineCapacity ? 0 : mallocGoodSize(byteCount + 1);
}

}  // namespace quorrel
