#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quorrel {

// Unsigned integers of up to 64 bits in the baseline file's variable-length form (LEB128): seven
// bits per byte, least significant group first, bit 0x80 set on every byte but the last. Small
// numbers, the usual sizes and counts of a tree, take one or two bytes: 300 is ac 02.
enum class VarintError {
  truncated,  // the data ends before the last byte
  overflow,   // more than 64 bits
};

inline constexpr std::size_t kLongestVarint = 10;

// Writes `value` at `at`, which has room for kLongestVarint bytes, and answers the end of what it
// wrote. Inline: the writer of a tree calls it some ten times an item.
inline char* writeVarint(char* at, std::uint64_t value) noexcept {
  while (value >= 0x80) {
    *at++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<char>(value);
  return at;
}

void appendVarint(std::string& out, std::uint64_t value);

// Reads the varint at `cursor` and moves the cursor past it. Redundant trailing zero groups are
// accepted; a tenth byte carrying more than the 64th bit, or announcing an eleventh, is an overflow
// (whatever follows it). Inline, like writeVarint, for the reader of a tree.
inline std::expected<std::uint64_t, VarintError> readVarint(std::string_view bytes, std::size_t& cursor) noexcept {
  // Most numbers of a tree, counts and short lengths, take one byte.
  if (cursor < bytes.size() && static_cast<std::uint8_t>(bytes[cursor]) < 0x80) {
    return static_cast<std::uint8_t>(bytes[cursor++]);
  }
  std::uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    if (cursor >= bytes.size()) {
      return std::unexpected(VarintError::truncated);
    }
    const auto byte = static_cast<std::uint8_t>(bytes[cursor++]);
    const std::uint64_t payload = byte & 0x7F;
    const bool more = (byte & 0x80) != 0;
    // The tenth byte holds only the 64th bit and must be the last.
    if (shift == 63 && (payload > 1 || more)) {
      return std::unexpected(VarintError::overflow);
    }
    value |= payload << shift;
    if (!more) {
      return value;
    }
  }
}

}  // namespace quorrel
