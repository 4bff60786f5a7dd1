#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// Text compared the way people read it, for matching what a user types against what names show.
// The one home of Unicode rules in the project (ICU underneath): two texts are the same when they
// are canonically equivalent (a precomposed "é" equals "e" + U+0301), and, when case is ignored,
// when they are equal after full case folding ("STRASSE" equals "straße"); accents always count.
// Orders are the code-point order of those forms, the same on every machine and in every locale.
//
// Bytes that are not UTF-8 (a Linux name need not be) are read as their display form (lossyUTF8):
// the caller keeps the original bytes and only the comparison sees the replacement characters.
// ASCII and the characters below U+0300 (accented Latin letters) never reach ICU, and a
// comparison converts text only from where the two differ.

enum class CaseSensitivity : std::uint8_t { sensitive, insensitive };

// Where a searched text must stand in the text searched.
enum class TextAnchor : std::uint8_t { anywhere, start, end };

// The matching form of `text`: NFC, and, ignoring case, NFC(fold(NFD(text))) (Unicode's canonical
// caseless form). Two texts match exactly when their forms are equal byte for byte, and UTF-8
// byte order of the forms is their code-point order.
std::string matchingForm(std::string_view text, CaseSensitivity sensitivity);
// The same, appended to `form` (a buffer reused across calls saves the allocation).
void appendMatchingForm(std::string_view text, CaseSensitivity sensitivity, std::string& form);

// The code-point order of the matching forms of `left` and `right`.
std::weak_ordering compareText(std::string_view left, std::string_view right, CaseSensitivity sensitivity);
// The code-point order of the matching form of `text` and `form`, itself a matching form, as
// compareText orders `text` against the text of `form`: read straight from `text` while it is
// characters of ASCII that stand alone, else through its whole form, made in `scratch`.
std::weak_ordering compareTextToForm(std::string_view text, std::string_view form, CaseSensitivity sensitivity,
                                     std::string& scratch);

// Whether the matching form `needle` occurs in the matching form `haystack` at `anchor`, made of
// whole characters: an occurrence that would take a letter without the combining marks that
// follow it ("e" in "e" + U+0303) does not count.
bool containsMatchingForm(std::string_view haystack, std::string_view needle, TextAnchor anchor);

// `text` without the white space and line breaks (the Unicode White_Space characters: space, tab,
// line feed, no-break and ideographic spaces, line and paragraph separators, ...) at both ends.
// A view into `text`; bytes that are not UTF-8 stay as they are.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);

// The pieces of `text` between its white space and line breaks (the set above) and the ASCII
// characters of `separators`, in order, empty pieces dropped: views into `text`.
std::vector<std::string_view> splitAtWhitespaceAndNewlines(std::string_view text, std::string_view separators);

// `text` with every character mapped to its full lower-case form by the language-neutral rules
// (no Turkish dotless i; "BAC\u212AUP", with a Kelvin sign, becomes "backup"). Bytes that are not
// UTF-8 are kept as they are.
std::string lowercased(std::string_view text);

// `lowercased(text)` kept on the stack when the text is short ASCII (most file names), so that
// code lower-casing a name per scanned item allocates nothing; other text is lower-cased as above.
class LowercasedText {
 public:
  explicit LowercasedText(std::string_view text);
  LowercasedText(const LowercasedText&) = delete;
  LowercasedText& operator=(const LowercasedText&) = delete;

  std::string_view view() const noexcept { return inStack_ ? std::string_view(stack_.data(), size_) : heap_; }

 private:
  std::array<char, 112> stack_;
  std::size_t size_ = 0;
  bool inStack_ = false;
  std::string heap_;
};

// `text` with every character that is neither a letter, a mark nor a number (Unicode general
// categories L, M and N) nor one of the ASCII characters in `kept` replaced by `replacement`; each
// byte that is not part of well-formed UTF-8 counts as one such character.
std::string replacingNonAlphanumerics(std::string_view text, std::string_view kept, char replacement);

// The first user-perceived character of `text` (an extended grapheme cluster: a flag, an emoji
// with its skin tone or a family joined by zero-width joiners stays whole); empty for empty text.
// A view into `text`.
std::string_view firstCharacter(std::string_view text);

// How many user-perceived characters (extended grapheme clusters) `text` holds: a flag or an
// emoji family counts as one. Text that is not UTF-8 is counted in its display form.
std::size_t graphemeCount(std::string_view text);

// The byte offsets at which each user-perceived character of valid UTF-8 `text` ends, in order
// (the last is text.size()): cutting at one never splits a character. Empty for empty text.
std::vector<std::size_t> graphemeEnds(std::string_view text);

// Whether `text` is not empty and every character in it is a number of any script and kind
// (decimal digits, letter-like numbers such as Roman numerals, fractions, circled digits). False
// for bytes that are not UTF-8.
bool consistsOfNumbers(std::string_view text);

}  // namespace quorrel
