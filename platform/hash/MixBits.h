#pragma once

#include <cstdint>

namespace quorrel {

// Spreads every bit of `value` over the whole word (MurmurHash3's 64-bit finaliser), so that the
// low bits a power-of-two table indexes by depend on all of them.
constexpr std::uint64_t mixBits(std::uint64_t value) noexcept {
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDULL;
  value ^= value >> 33;
  value *= 0xC4CEB9FE1A85EC53ULL;
  value ^= value >> 33;
  return value;
}

}  // namespace quorrel
