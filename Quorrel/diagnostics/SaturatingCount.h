#pragma once

#include <cstdint>
#include <limits>

namespace quorrel {

// Memory estimates count in unsigned 64 bits and stop at the largest value instead of wrapping,
// so that an absurd count reads as "at least this much", never as a small number.
constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

constexpr std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

}  // namespace quorrel
