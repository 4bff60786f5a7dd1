/*
 * Decodes UTF-8 into code points, tests single code points against ICU's property data and counts
 * user-perceived characters. The tests take the values that unicodeScalars yields, while
 * characterCount works on the UTF-8 bytes directly.
 */
#include "platform/text/UnicodeCharacters.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace quorrel {

std::optional<std::u32string> unicodeScalars(std::string_view text) {
  // ICU's offsets are 32-bit, so longer text is refused with the same empty result as malformed
  // text.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  std::u32string scalars;
  scalars.reserve(text.size());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 character = 0;
    // Moves `offset` past the character it read, and sets a negative value for an ill-formed
    // sequence.
    U8_NEXT(text.data(), offset, length, character);
    if (character < 0) {
      return std::nullopt;
    }
    scalars.push_back(static_cast<char32_t>(character));
  }
  return scalars;
}

bool isDecimalDigit(char32_t character) noexcept {
  return u_charType(static_cast<UChar32>(character)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isLetter(char32_t character) noexcept {
  // The mask has one bit for the character's category, so a single AND tests a whole group of
  // categories.
  return (U_GET_GC_MASK(static_cast<UChar32>(character)) & U_GC_L_MASK) != 0;
}

bool isAlphanumeric(char32_t character) noexcept {
  return (U_GET_GC_MASK(static_cast<UChar32>(character)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isWhiteSpace(char32_t character) noexcept { return u_isUWhiteSpace(static_cast<UChar32>(character)) != 0; }

// A result equal to `limit` may mean more: with limit 3, "abc" and "abcd" both give 3. To learn
// whether a text exceeds n characters, pass n + 1.
std::size_t characterCount(std::string_view text, std::size_t limit) {
  if (text.empty() || limit == 0) {
    return 0;
  }
  // Every character takes at least one byte, so short text needs no break iterator when all of
  // it is ASCII without a carriage return (the only ASCII pair that joins into one cluster).
  bool plainASCII = true;
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80 || byte == '\r') {
      plainASCII = false;
      break;
    }
  }
  // Text too long for ICU's 32-bit offsets is counted by bytes, as it is when ICU fails below.
  if (plainASCII || text.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::min(text.size(), limit);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> utf8(
      utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status), &utext_close);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
  // One check covers both opens, because ICU calls do nothing once the status holds a failure.
  if (U_FAILURE(status)) {
    return std::min(text.size(), limit);
  }
  ubrk_setUText(characters.get(), utf8.get(), &status);
  if (U_FAILURE(status)) {
    return std::min(text.size(), limit);
  }
  std::size_t count = 0;
  // Each step to a further boundary is one character. For "e", U+0301 and "x" the boundaries are
  // 0, 3 and 4, so two steps succeed and the third returns UBRK_DONE.
  for (std::int32_t at = ubrk_first(characters.get()); count < limit; ++count) {
    at = ubrk_next(characters.get());
    if (at == UBRK_DONE) {
      break;
    }
  }
  return count;
}

}  // namespace quorrel
