#include "core/documents/baseline/BaselineVarint.h"

namespace quorrel {

void appendVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::expected<std::uint64_t, VarintError> readVarint(std::string_view bytes, std::size_t& cursor) noexcept {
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
