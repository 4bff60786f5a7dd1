/*
 * Looks up each byte's high half, then its low half, in a digit table: 0x0A becomes "0a".
 */
#include "platform/format/HexText.h"

namespace quorrel {

std::string hexString(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace quorrel
