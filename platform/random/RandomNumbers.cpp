/*
 * Fills buffers and builds 64-bit numbers from the kernel's random source; an interrupted call is
 * repeated, any other error fails the invariant.
 */
#include "platform/random/RandomNumbers.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

#include "platform/invariant/Invariant.h"

namespace quorrel {

void fillRandomBytes(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // May deliver fewer bytes than asked, so the next call continues behind those already filled.
    const ssize_t count = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (count < 0) {
      requireInvariant(errno == EINTR, "the system random source failed");
      continue;
    }
    filled += static_cast<std::size_t>(count);
  }
}

std::uint64_t randomUInt64() {
  std::array<std::uint8_t, 8> bytes{};
  fillRandomBytes(bytes);
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) {
    value = (value << 8) | byte;
  }
  return value;
}

}  // namespace quorrel
