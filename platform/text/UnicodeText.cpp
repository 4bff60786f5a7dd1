#include "platform/text/UnicodeText.h"

#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/utext.h>
#include <unicode/utypes.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>

namespace quorrel {
namespace {

// UTF-8 forms of the Unicode White_Space characters.
constexpr std::array<std::string_view, 25> kBlanks{
    " ",            "\t",           "\n",           "\v",           "\f",           "\r",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

std::size_t leadingBlankSize(std::string_view text) {
  for (std::string_view blank : kBlanks) {
    if (text.starts_with(blank)) {
      return blank.size();
    }
  }
  return 0;
}

std::size_t trailingBlankSize(std::string_view text) {
  for (std::string_view blank : kBlanks) {
    if (text.ends_with(blank)) {
      return blank.size();
    }
  }
  return 0;
}

using CaseMap = std::unique_ptr<UCaseMap, decltype(&ucasemap_close)>;

}  // namespace

std::string_view trimmingWhitespaceAndNewlines(std::string_view text) {
  while (const std::size_t size = leadingBlankSize(text)) {
    text.remove_prefix(size);
  }
  while (const std::size_t size = trailingBlankSize(text)) {
    text.remove_suffix(size);
  }
  return text;
}

std::string lowercased(std::string_view text) {
  if (text.size() > INT32_MAX) {
    return std::string(text);  // beyond what ICU takes; no caller has such texts
  }
  UErrorCode status = U_ZERO_ERROR;
  const CaseMap map(ucasemap_open("", 0, &status), &ucasemap_close);
  std::string result(text.size(), '\0');
  for (int attempt = 0; attempt < 2 && U_SUCCESS(status); ++attempt) {
    const int32_t length = ucasemap_utf8ToLower(map.get(), result.data(), static_cast<int32_t>(result.size()),
                                                text.data(), static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {  // the lower-case form is longer: size it and map again
      status = U_ZERO_ERROR;
      result.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_SUCCESS(status)) {
      result.resize(static_cast<std::size_t>(length));
      return result;
    }
  }
  return std::string(text);  // ICU could not map it (out of memory): the text as given
}

std::string_view firstCharacter(std::string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) {
    return {};
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> utf8(
      utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status), &utext_close);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
  if (U_FAILURE(status)) {
    return {};
  }
  ubrk_setUText(characters.get(), utf8.get(), &status);
  const std::int32_t end = U_SUCCESS(status) ? ubrk_following(characters.get(), 0) : UBRK_DONE;
  // The break offsets are UTF-8 byte offsets, since the text is read as UTF-8 in place.
  return end == UBRK_DONE ? text : text.substr(0, static_cast<std::size_t>(end));
}

}  // namespace quorrel
