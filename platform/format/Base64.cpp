#include "platform/format/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorrel {
namespace {

// Our own few lines rather than OpenSSL's: linking libcrypto costs the command-line tool, which
// reads and writes base64 names, several milliseconds at every start.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t notInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodingTable() {
  std::array<std::uint8_t, 256> table{};
  table.fill(notInAlphabet);
  for (std::size_t index = 0; index < alphabet.size(); ++index) {
    table[static_cast<unsigned char>(alphabet[index])] = static_cast<std::uint8_t>(index);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> decodingTable = makeDecodingTable();

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string text;
  text.reserve(4 * ((bytes.size() + 2) / 3));
  for (std::size_t index = 0; index < bytes.size(); index += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - index);
    std::uint32_t group = 0;
    for (std::size_t offset = 0; offset < 3; ++offset) {
      const auto byte = offset < count ? static_cast<unsigned char>(bytes[index + offset]) : 0u;
      group = (group << 8) | byte;
    }
    for (std::size_t digit = 0; digit < 4; ++digit) {
      text += digit <= count ? alphabet[(group >> (18 - 6 * digit)) & 0x3F] : '=';
    }
  }
  return text;
}

// Only the canonical form decodes: whole groups of four, "=" only as the last one or two
// characters, nothing outside the alphabet, so a hand-edited value cannot decode to something else.
std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  const std::size_t body = text.size() - padding;
  std::string bytes;
  bytes.reserve(3 * (text.size() / 4));
  std::uint32_t group = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::uint8_t value = index < body ? decodingTable[static_cast<unsigned char>(text[index])] : 0;
    if (value == notInAlphabet) {
      return std::nullopt;
    }
    group = (group << 6) | value;
    if (index % 4 == 3) {
      for (int shift = 16; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((group >> shift) & 0xFF);
      }
      group = 0;
    }
  }
  bytes.resize(bytes.size() - padding);
  return bytes;
}

}  // namespace quorrel
