/*
 * Passes a name through lossyUTF8, decodes it to code points, swaps those not allowed for "-",
 * encodes the rest as UTF-8 again and trims the ends.
 */
#include "platform/text/AccessibilityIdentifierToken.h"

#include "platform/format/LossyUTF8.h"
#include "platform/text/UnicodeCharacters.h"

namespace quorrel {
namespace {

// Encodes one code point in one to four bytes: U+00E9 gives 0xC0 | 0x03 and 0x80 | 0x29, so C3 A9.
void appendTokenCharacter(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string accessibilityIdentifierToken(std::string_view name) {
  std::string token;
  // When decoding yields nothing, the empty string takes its place and the result is "item".
  for (const char32_t c : unicodeScalars(lossyUTF8(name)).value_or(std::u32string())) {
    appendTokenCharacter(token, isAlphanumeric(c) || c == U'-' || c == U'_' ? c : U'-');
  }
  const auto first = token.find_first_not_of("-_");
  if (first == std::string::npos) {
    return "item";
  }
  // For "-a_b-" the first kept offset is 1 and the last 3, so three characters remain.
  return token.substr(first, token.find_last_not_of("-_") - first + 1);
}

}  // namespace quorrel
