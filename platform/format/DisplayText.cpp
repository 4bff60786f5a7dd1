#include "platform/format/DisplayText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

// The scalar value of the well-formed sequence of `length` bytes at the start of `bytes`.
std::uint32_t decodedScalar(std::string_view bytes, std::size_t length) {
  const auto byteAt = [&](std::size_t index) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])); };
  switch (length) {
    case 1:
      return byteAt(0);
    case 2:
      return ((byteAt(0) & 0x1F) << 6) | (byteAt(1) & 0x3F);
    case 3:
      return ((byteAt(0) & 0x0F) << 12) | ((byteAt(1) & 0x3F) << 6) | (byteAt(2) & 0x3F);
    default:
      return ((byteAt(0) & 0x07) << 18) | ((byteAt(1) & 0x3F) << 12) | ((byteAt(2) & 0x3F) << 6) | (byteAt(3) & 0x3F);
  }
}

bool isControl(std::uint32_t scalar) { return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F); }

// Printable code points that a terminal lays out in a way that can make one name look like
// another: bidirectional embeddings, overrides and isolates, line and paragraph separators, and
// the noncharacter U+FFFE, which some programs take for a reversed byte-order mark.
bool changesLayout(std::uint32_t scalar) {
  return (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2066 && scalar <= 0x2069) || scalar == 0x2028 ||
         scalar == 0x2029 || scalar == 0xFFFE;
}

}  // namespace

std::string escapedForDisplay(std::string_view text) {
  if (isAscii(text) && std::none_of(text.begin(), text.end(), [](char byte) {
        return byte == '\\' || byte < 0x20 || byte == 0x7F;
      })) {
    return std::string(text);  // most names: nothing to escape
  }
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = wellFormedUTF8Length(text, at);
    if (length == 0) {
      result += fmt::format("\\x{{{:02X}}}", static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    const std::uint32_t scalar = decodedScalar(text.substr(at), length);
    if (scalar == '\\') {
      result += "\\\\";
    } else if (scalar == '\t') {
      result += "\\t";
    } else if (scalar == '\r') {
      result += "\\r";
    } else if (scalar == '\n') {
      result += "\\n";
    } else if (isControl(scalar) || changesLayout(scalar)) {
      result += fmt::format("\\u{{{:02X}}}", scalar);
    } else {
      result.append(text.substr(at, length));
    }
    at += length;
  }
  return result;
}

std::string displayedName(std::string_view name) {
  constexpr std::string_view kFirstStrongIsolate = "\xE2\x81\xA8";
  constexpr std::string_view kPopDirectionalIsolate = "\xE2\x81\xA9";
  std::string escaped = escapedForDisplay(name);
  if (isAscii(escaped)) {
    return escaped;
  }
  std::string result;
  result.reserve(escaped.size() + kFirstStrongIsolate.size() + kPopDirectionalIsolate.size());
  result += kFirstStrongIsolate;
  result += escaped;
  result += kPopDirectionalIsolate;
  return result;
}

}  // namespace quorrel
