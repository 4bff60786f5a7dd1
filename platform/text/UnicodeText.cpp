#include "platform/text/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "platform/format/LossyUTF8.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

bool isASCII(std::string_view text) noexcept {
  return std::ranges::all_of(text, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

char asciiLower(char byte) noexcept {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

enum class NormalForm { composed, decomposed };

const icu::Normalizer2& normalizer(NormalForm form) {
  static const icu::Normalizer2* const nfc = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
    requireInvariant(U_SUCCESS(status) && instance != nullptr, "ICU has no NFC normaliser");
    return instance;
  }();
  static const icu::Normalizer2* const nfd = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFDInstance(status);
    requireInvariant(U_SUCCESS(status) && instance != nullptr, "ICU has no NFD normaliser");
    return instance;
  }();
  return form == NormalForm::decomposed ? *nfd : *nfc;
}

icu::UnicodeString unicodeOf(std::string_view text) {
  if (isValidUTF8(text)) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  }
  const std::string display = lossyUTF8(text);
  return icu::UnicodeString::fromUTF8(icu::StringPiece(display.data(), static_cast<std::int32_t>(display.size())));
}

icu::UnicodeString normalized(const icu::UnicodeString& text, NormalForm form) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString result = normalizer(form).normalize(text, status);
  requireInvariant(U_SUCCESS(status), "ICU failed to normalise valid text");
  return result;
}

// Whether the character at the start of `text` (UTF-8) is a combining mark, which belongs to the
// character before it. Nothing below U+0300 combines, so most text never reaches ICU.
bool startsWithCombiningMark(std::string_view text) noexcept {
  if (text.empty() || static_cast<unsigned char>(text.front()) < 0xCC) {
    return false;
  }
  std::int32_t offset = 0;
  UChar32 character = 0;
  U8_NEXT(text.data(), offset, static_cast<std::int32_t>(text.size()), character);
  if (character < 0) {
    return false;
  }
  return (U_GET_GC_MASK(character) & U_GC_M_MASK) != 0 || u_hasBinaryProperty(character, UCHAR_GRAPHEME_EXTEND);
}

bool isWholeCharacters(std::string_view haystack, std::size_t at, std::size_t length) noexcept {
  return (at == 0 || !startsWithCombiningMark(haystack.substr(at))) &&
         !startsWithCombiningMark(haystack.substr(at + length));
}

}  // namespace

void appendMatchingForm(std::string_view text, CaseSensitivity sensitivity, std::string& form) {
  if (isASCII(text)) {
    const std::size_t start = form.size();
    form.append(text);
    if (sensitivity == CaseSensitivity::insensitive) {
      std::transform(form.begin() + static_cast<std::ptrdiff_t>(start), form.end(),
                     form.begin() + static_cast<std::ptrdiff_t>(start), asciiLower);
    }
    return;
  }
  icu::UnicodeString unicode = unicodeOf(text);
  if (sensitivity == CaseSensitivity::insensitive) {
    unicode = normalized(unicode, NormalForm::decomposed);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
  }
  normalized(unicode, NormalForm::composed).toUTF8String(form);
}

std::string matchingForm(std::string_view text, CaseSensitivity sensitivity) {
  std::string form;
  appendMatchingForm(text, sensitivity, form);
  return form;
}

std::weak_ordering compareText(std::string_view left, std::string_view right, CaseSensitivity sensitivity) {
  if (isASCII(left) && isASCII(right)) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t index = 0; index < common; ++index) {
      const char a = sensitivity == CaseSensitivity::insensitive ? asciiLower(left[index]) : left[index];
      const char b = sensitivity == CaseSensitivity::insensitive ? asciiLower(right[index]) : right[index];
      if (a != b) {
        return a < b ? std::weak_ordering::less : std::weak_ordering::greater;
      }
    }
    return left.size() <=> right.size();
  }
  const std::string leftForm = matchingForm(left, sensitivity);
  const std::string rightForm = matchingForm(right, sensitivity);
  const int order = leftForm.compare(rightForm);
  return order < 0   ? std::weak_ordering::less
         : order > 0 ? std::weak_ordering::greater
                     : std::weak_ordering::equivalent;
}

bool containsMatchingForm(std::string_view haystack, std::string_view needle, TextAnchor anchor) {
  if (needle.size() > haystack.size()) {
    return false;
  }
  switch (anchor) {
    case TextAnchor::start:
      return haystack.starts_with(needle) && isWholeCharacters(haystack, 0, needle.size());
    case TextAnchor::end: {
      const std::size_t at = haystack.size() - needle.size();
      return haystack.ends_with(needle) && isWholeCharacters(haystack, at, needle.size());
    }
    case TextAnchor::anywhere:
      for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) {
        if (isWholeCharacters(haystack, at, needle.size())) {
          return true;
        }
      }
      return false;
  }
  return false;
}

std::string lowercased(std::string_view text) {
  if (isASCII(text)) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), asciiLower);
    return lower;
  }
  icu::UnicodeString unicode = unicodeOf(text);
  unicode.toLower(icu::Locale::getRoot());
  std::string lower;
  unicode.toUTF8String(lower);
  return lower;
}

}  // namespace quorrel
