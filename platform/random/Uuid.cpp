/*
 * Makes, writes and reads 16-byte identifiers. Writing and reading share one table of dash
 * positions and both take the high half of a byte first, so text that is read back gives the bytes
 * it was written from.
 */
#include "platform/random/Uuid.h"

#include "platform/random/RandomNumbers.h"

namespace quorrel {
namespace {

// Offsets in the finished text, dashes included: digits fill 0 to 7, a dash sits at 8, four more
// digits fill 9 to 12, and the next dash is at 13.
constexpr std::array<std::size_t, 4> kDashPositions{8, 13, 18, 23};
constexpr std::size_t kTextLength = 36;

bool isDashPosition(std::size_t position) {
  for (const std::size_t dash : kDashPositions) {
    if (dash == position) {
      return true;
    }
  }
  return false;
}

std::optional<std::uint8_t> hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace

Uuid Uuid::random() {
  Uuid uuid;
  fillRandomBytes(uuid.bytes);
  // Only the high half changes: 0xFF becomes 0x4F.
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);  // version 4
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);  // variant 1
  return uuid;
}

std::string Uuid::text() const {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  text.reserve(kTextLength);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Each byte adds two digits, so the length meets every dash position exactly between two
    // bytes: four bytes give length 8, then the dash.
    if (isDashPosition(text.size())) {
      text += '-';
    }
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::optional<Uuid> Uuid::fromText(std::string_view text) noexcept {
  // Exactly 36 characters less four dashes leave 32 digits, which keeps nibble / 2 inside the 16
  // bytes.
  if (text.size() != kTextLength) {
    return std::nullopt;
  }
  Uuid uuid;
  std::size_t nibble = 0;
  for (std::size_t position = 0; position < text.size(); ++position) {
    if (isDashPosition(position)) {
      if (text[position] != '-') {
        return std::nullopt;
      }
      continue;
    }
    const auto value = hexValue(text[position]);
    if (!value) {
      return std::nullopt;
    }
    // `nibble` counts digits without dashes: the character at position 9 is digit 8, the high half
    // of byte 4.
    std::uint8_t& byte = uuid.bytes[nibble / 2];
    byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? *value << 4 : byte | *value);
    ++nibble;
  }
  return uuid;
}

}  // namespace quorrel
