#include "core/documents/baseline/BaselineVarint.h"

namespace quorrel {

void appendVarint(std::string& out, std::uint64_t value) {
  char bytes[kLongestVarint];
  out.append(bytes, static_cast<std::size_t>(writeVarint(bytes, value) - bytes));
}

std::expected<std::uint64_t, VarintError> readVarint(std::string_view bytes, std::size_t& cursor) noexcept {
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
