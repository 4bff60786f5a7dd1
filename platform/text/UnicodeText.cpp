#include "platform/text/UnicodeText.h"

#include <unicode/normalizer2.h>
#include <unicode/ubrk.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/format/LossyUTF8.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

bool isASCII(std::string_view text) noexcept {
  std::uint64_t tops = 0;
  std::size_t index = 0;
  for (; index + 8 <= text.size(); index += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + index, sizeof word);
    tops |= word;
  }
  for (; index < text.size(); ++index) {
    tops |= static_cast<unsigned char>(text[index]);
  }
  return (tops & 0x8080808080808080ULL) == 0;
}

char asciiLower(char byte) noexcept {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

// Eight ASCII bytes lowered at once: a byte from 'A' to 'Z' gains 0x20. Adding to bytes below 0x80
// carries into no neighbour, so each byte's top bit says how it compares.
std::uint64_t asciiLowerWord(std::uint64_t word) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kTops = 0x8080808080808080ULL;
  const std::uint64_t fromA = word + kOnes * (0x80 - 'A');
  const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
  return word | (((fromA & ~pastZ) & kTops) >> 2);
}

void appendASCIILowered(std::string_view run, std::string& form) {
  const std::size_t at = form.size();
  form.resize(at + run.size());
  char* out = form.data() + at;
  std::size_t index = 0;
  for (; index + 8 <= run.size(); index += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, run.data() + index, sizeof word);
    word = asciiLowerWord(word);
    std::memcpy(out + index, &word, sizeof word);
  }
  for (; index < run.size(); ++index) {
    out[index] = asciiLower(run[index]);
  }
}

// Whether the byte at `index` (or the end) starts a new piece of the matching form: ASCII, or a
// lead byte of a character below U+0300. No such character combines with the one before it (a
// lead byte also always starts a new unit of text that is not UTF-8).
bool startsAlone(std::string_view text, std::size_t index) noexcept {
  if (index >= text.size()) {
    return true;
  }
  const auto byte = static_cast<unsigned char>(text[index]);
  return byte < 0x80 || (byte >= 0xC2 && byte < 0xCC);
}

// How many leading bytes two texts share, eight at a time.
std::size_t commonPrefixLength(std::string_view left, std::string_view right) noexcept {
  const std::size_t length = std::min(left.size(), right.size());
  std::size_t index = 0;
  for (; index + 8 <= length; index += 8) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, left.data() + index, 8);
    std::memcpy(&b, right.data() + index, 8);
    if (a != b) {
      break;
    }
  }
  while (index < length && left[index] == right[index]) {
    ++index;
  }
  return index;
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

// The form of a text that ICU must work out: anything but ASCII and single characters below U+0300.
void appendFormThroughICU(std::string_view text, CaseSensitivity sensitivity, std::string& form) {
  icu::UnicodeString unicode = unicodeOf(text);
  if (sensitivity == CaseSensitivity::insensitive) {
    unicode = normalized(unicode, NormalForm::decomposed);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
  }
  normalized(unicode, NormalForm::composed).toUTF8String(form);
}

// The forms of the characters U+0080 to U+02FF (accented Latin letters and the like), worked out
// once, so that most European names never reach ICU. Nothing when `piece` is not one of them.
const std::string* latinForm(std::string_view piece, CaseSensitivity sensitivity) {
  constexpr char32_t kFirst = 0x80;
  constexpr char32_t kEnd = 0x300;
  static const auto forms = [] {
    std::vector<std::array<std::string, 2>> table(kEnd - kFirst);
    for (char32_t character = kFirst; character < kEnd; ++character) {
      const std::string encoded{static_cast<char>(0xC0 | (character >> 6)),
                                static_cast<char>(0x80 | (character & 0x3F))};
      for (const CaseSensitivity each : {CaseSensitivity::sensitive, CaseSensitivity::insensitive}) {
        appendFormThroughICU(encoded, each, table[character - kFirst][static_cast<std::size_t>(each)]);
      }
    }
    return table;
  }();
  if (piece.size() != 2) {
    return nullptr;
  }
  const auto lead = static_cast<unsigned char>(piece[0]);
  const auto trail = static_cast<unsigned char>(piece[1]);
  if (lead < 0xC2 || lead >= 0xCC || trail < 0x80 || trail > 0xBF) {
    return nullptr;
  }
  const char32_t character = ((lead & 0x1FU) << 6) | (trail & 0x3FU);
  return &forms[character - kFirst][static_cast<std::size_t>(sensitivity)];
}

// Whether the form of `piece` is the piece itself: valid UTF-8 of characters that normalisation
// never touches and, when case is ignored, that folding leaves alone (most CJK text, for one).
bool isInert(std::string_view piece, CaseSensitivity sensitivity) {
  const icu::Normalizer2& composing = normalizer(NormalForm::composed);
  const icu::Normalizer2& decomposing = normalizer(NormalForm::decomposed);
  const auto length = static_cast<std::int32_t>(piece.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 character = 0;
    U8_NEXT(piece.data(), offset, length, character);
    if (character < 0 || !composing.isInert(character) || !decomposing.isInert(character) ||
        (sensitivity == CaseSensitivity::insensitive &&
         u_hasBinaryProperty(character, UCHAR_CHANGES_WHEN_CASEFOLDED))) {
      return false;
    }
  }
  return true;
}

// The matching form of a text piece by piece, from a split onwards. A piece runs to the next
// split: a run of ASCII, one character below U+0300, or a run of others (with any marks that
// follow), which goes through ICU unless no rule touches it. A comparison decided early converts
// no more.
class FormPieces {
 public:
  // `longestRun` caps a piece of ASCII, for a comparison that likely ends within a few bytes.
  FormPieces(std::string_view text, std::size_t from, CaseSensitivity sensitivity,
             std::size_t longestRun = std::string_view::npos)
      : text_(text), position_(from), sensitivity_(sensitivity), longestRun_(longestRun) {}

  bool atEnd() const noexcept { return position_ >= text_.size(); }

  // Appends the form of the next piece; appends nothing at the end.
  void appendNext(std::string& form) {
    if (atEnd()) {
      return;
    }
    if (static_cast<unsigned char>(text_[position_]) < 0x80) {  // a run of ASCII, lower-cased as it goes
      std::size_t end = position_ + 1;
      while (end < text_.size() && end - position_ < longestRun_ && static_cast<unsigned char>(text_[end]) < 0x80) {
        ++end;
      }
      if (!startsAlone(text_, end)) {
        --end;  // the last one goes with the marks after it
      }
      if (end > position_) {
        const std::string_view run = text_.substr(position_, end - position_);
        if (sensitivity_ == CaseSensitivity::insensitive) {
          appendASCIILowered(run, form);
        } else {
          form += run;
        }
        position_ = end;
        return;
      }
    }
    std::size_t end = position_ + 1;
    while (!startsAlone(text_, end)) {
      ++end;
    }
    const std::string_view piece = text_.substr(position_, end - position_);
    if (const std::string* known = latinForm(piece, sensitivity_)) {
      form += *known;
    } else if (isInert(piece, sensitivity_)) {
      form += piece;
    } else {
      appendFormThroughICU(piece, sensitivity_, form);
    }
    position_ = end;
  }

 private:
  std::string_view text_;
  std::size_t position_;
  CaseSensitivity sensitivity_;
  std::size_t longestRun_;
};

}  // namespace

void appendMatchingForm(std::string_view text, CaseSensitivity sensitivity, std::string& form) {
  if (isASCII(text)) {  // most names: no piece can combine, each character is its own form
    if (sensitivity == CaseSensitivity::insensitive) {
      appendASCIILowered(text, form);
    } else {
      form += text;
    }
    return;
  }
  FormPieces pieces(text, 0, sensitivity);
  while (!pieces.atEnd()) {
    pieces.appendNext(form);
  }
}

std::weak_ordering compareTextToForm(std::string_view text, std::string_view form, CaseSensitivity sensitivity,
                                     std::string& scratch) {
  // Most texts part from the form within a few characters, each of which is its own form.
  const bool ignoringCase = sensitivity == CaseSensitivity::insensitive;
  std::size_t at = 0;
  for (; at < text.size() && at < form.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80 || !startsAlone(text, at + 1)) {
      break;
    }
    const auto folded = static_cast<unsigned char>(ignoringCase ? asciiLower(text[at]) : text[at]);
    const auto other = static_cast<unsigned char>(form[at]);
    if (folded != other) {
      return folded < other ? std::weak_ordering::less : std::weak_ordering::greater;
    }
  }
  if (at == text.size()) {  // its whole form is the form's start
    return at == form.size() ? std::weak_ordering::equivalent : std::weak_ordering::less;
  }
  if (at == form.size()) {
    return std::weak_ordering::greater;  // the form is the start of its own, which goes on
  }
  scratch.clear();
  appendMatchingForm(text, sensitivity, scratch);
  return std::string_view(scratch) <=> form;
}

std::string matchingForm(std::string_view text, CaseSensitivity sensitivity) {
  std::string form;
  appendMatchingForm(text, sensitivity, form);
  return form;
}

namespace {

// The order of the forms of two texts from `start` on, a split in both, piece by piece.
std::weak_ordering compareForms(std::string_view left, std::string_view right, std::size_t start,
                                CaseSensitivity sensitivity) {
  constexpr std::size_t kComparedRun = 8;
  FormPieces leftPieces(left, start, sensitivity, kComparedRun);
  FormPieces rightPieces(right, start, sensitivity, kComparedRun);
  std::string leftForm;
  std::string rightForm;
  std::size_t leftAt = 0;
  std::size_t rightAt = 0;
  while (true) {
    if (leftAt == leftForm.size()) {
      leftForm.clear();
      leftAt = 0;
      leftPieces.appendNext(leftForm);
    }
    if (rightAt == rightForm.size()) {
      rightForm.clear();
      rightAt = 0;
      rightPieces.appendNext(rightForm);
    }
    if (leftForm.empty() || rightForm.empty()) {  // a piece's form is never empty
      return !leftForm.empty()    ? std::weak_ordering::greater
             : !rightForm.empty() ? std::weak_ordering::less
                                  : std::weak_ordering::equivalent;
    }
    const auto a = static_cast<unsigned char>(leftForm[leftAt++]);
    const auto b = static_cast<unsigned char>(rightForm[rightAt++]);
    if (a != b) {  // UTF-8 byte order is code-point order
      return a < b ? std::weak_ordering::less : std::weak_ordering::greater;
    }
  }
}

}  // namespace

std::weak_ordering compareText(std::string_view left, std::string_view right, CaseSensitivity sensitivity) {
  // A shared prefix has one form in both texts, so only what follows its last split counts.
  const auto splitsBoth = [&](std::size_t at) { return startsAlone(left, at) && startsAlone(right, at); };
  const std::size_t shared = commonPrefixLength(left, right);
  std::size_t start = shared;
  while (start > 0 && !splitsBoth(start)) {
    --start;
  }
  // The usual case: plain ASCII, the same but for case, up to a first real difference between
  // two characters that stand alone, needs no form at all.
  const bool ignoringCase = sensitivity == CaseSensitivity::insensitive;
  for (std::size_t at = shared; at < left.size() && at < right.size(); ++at) {
    const auto a = static_cast<unsigned char>(left[at]);
    const auto b = static_cast<unsigned char>(right[at]);
    if (a >= 0x80 || b >= 0x80) {
      break;
    }
    start = at;
    const char foldedA = ignoringCase ? asciiLower(static_cast<char>(a)) : static_cast<char>(a);
    const char foldedB = ignoringCase ? asciiLower(static_cast<char>(b)) : static_cast<char>(b);
    if (foldedA != foldedB) {
      if (splitsBoth(at + 1)) {
        return foldedA < foldedB ? std::weak_ordering::less : std::weak_ordering::greater;
      }
      break;
    }
  }
  return compareForms(left, right, start, sensitivity);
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

std::vector<std::string_view> splitAtWhitespaceAndNewlines(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t pieceStart = 0;
  std::size_t at = 0;
  const auto endPiece = [&](std::size_t separatorSize) {
    if (at > pieceStart) {
      pieces.push_back(text.substr(pieceStart, at - pieceStart));
    }
    at += separatorSize;
    pieceStart = at;
  };
  while (at < text.size()) {
    if (separators.find(text[at]) != std::string_view::npos) {
      endPiece(1);
    } else if (const std::size_t blank = leadingBlankSize(text.substr(at))) {
      endPiece(blank);
    } else {
      ++at;
    }
  }
  endPiece(0);
  return pieces;
}

std::string lowercased(std::string_view text) {
  if (isASCII(text)) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), asciiLower);
    return lower;
  }
  if (text.size() > INT32_MAX) {
    return std::string(text);  // beyond what ICU takes; no caller has such texts
  }
  // The root locale's rules without a case-map object, which would cost more to open than the
  // mapping of a file name.
  UErrorCode status = U_ZERO_ERROR;
  std::string result(text.size(), '\0');
  for (int attempt = 0; attempt < 2 && U_SUCCESS(status); ++attempt) {
    const int32_t length = icu::CaseMap::utf8ToLower("", 0, text.data(), static_cast<int32_t>(text.size()),
                                                     result.data(), static_cast<int32_t>(result.size()), nullptr,
                                                     status);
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

LowercasedText::LowercasedText(std::string_view text) {
  if (text.size() <= stack_.size()) {
    // Lower-cases and checks for ASCII in one pass; other text starts again through ICU.
    unsigned char seen = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
      const char byte = text[index];
      seen |= static_cast<unsigned char>(byte);
      stack_[index] = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
    }
    if (seen < 0x80) {
      size_ = text.size();
      inStack_ = true;
      return;
    }
  }
  heap_ = lowercased(text);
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

std::size_t graphemeCount(std::string_view text) {
  if (isASCII(text)) {
    // Only CR LF joins two ASCII characters into one.
    std::size_t count = text.size();
    for (std::size_t at = 1; at < text.size(); ++at) {
      count -= static_cast<std::size_t>(text[at - 1] == '\r' && text[at] == '\n');
    }
    return count;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString unicode = unicodeOf(text);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
      ubrk_open(UBRK_CHARACTER, "", unicode.getBuffer(), unicode.length(), &status), &ubrk_close);
  if (U_FAILURE(status)) {
    return static_cast<std::size_t>(unicode.countChar32());
  }
  std::size_t count = 0;
  for (std::int32_t end = ubrk_following(characters.get(), 0); end != UBRK_DONE;
       end = ubrk_next(characters.get())) {
    ++count;
  }
  return count;
}

std::vector<std::size_t> graphemeEnds(std::string_view text) {
  std::vector<std::size_t> ends;
  if (isASCII(text) && text.find('\r') == std::string_view::npos) {
    ends.reserve(text.size());
    for (std::size_t at = 1; at <= text.size(); ++at) {
      ends.push_back(at);
    }
    return ends;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString unicode = unicodeOf(text);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
      ubrk_open(UBRK_CHARACTER, "", unicode.getBuffer(), unicode.length(), &status), &ubrk_close);
  if (U_FAILURE(status)) {
    return {text.size()};
  }
  // Boundaries come in UTF-16 units; count the UTF-8 bytes of each character to map them back.
  std::int32_t start = 0;
  std::size_t bytes = 0;
  for (std::int32_t end = ubrk_following(characters.get(), 0); end != UBRK_DONE; end = ubrk_next(characters.get())) {
    std::string piece;
    unicode.tempSubStringBetween(start, end).toUTF8String(piece);
    bytes += piece.size();
    ends.push_back(std::min(bytes, text.size()));
    start = end;
  }
  return ends;
}

bool consistsOfNumbers(std::string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) {
    return false;
  }
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 character = 0;
    U8_NEXT(text.data(), offset, length, character);
    if (character < 0 || u_getIntPropertyValue(character, UCHAR_NUMERIC_TYPE) == U_NT_NONE) {
      return false;
    }
  }
  return true;
}

std::string replacingNonAlphanumerics(std::string_view text, std::string_view kept, char replacement) {
  constexpr std::uint32_t kAlphanumericCategories = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = wellFormedUTF8Length(text, at);
    if (length == 0) {  // a stray byte: one character to replace
      result += replacement;
      ++at;
      continue;
    }
    std::int32_t offset = 0;
    UChar32 character = 0;
    U8_NEXT(text.data() + at, offset, static_cast<std::int32_t>(length), character);
    const bool isKept = character < 0x80 && kept.find(static_cast<char>(character)) != kept.npos;
    if (isKept || (U_GET_GC_MASK(character) & kAlphanumericCategories) != 0) {
      result += text.substr(at, length);
    } else {
      result += replacement;
    }
    at += length;
  }
  return result;
}

}  // namespace quorrel
