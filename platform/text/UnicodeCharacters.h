#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// Character-level Unicode facts for rules written over characters rather than bytes (closed
// value formats, length limits), from ICU like the rest of platform/text.

// The Unicode scalar values of `text`; nothing when it is not well-formed UTF-8.
std::optional<std::u32string> unicodeScalars(std::string_view text);

// Whether `character` is a decimal digit of any script (general category Nd), as "\d" means in
// Unicode regular expressions: "7", "٣" (Arabic-Indic three), "७" (Devanagari seven).
bool isDecimalDigit(char32_t character) noexcept;

// Whether `character` is a letter of any script (general category L).
bool isLetter(char32_t character) noexcept;

// Whether `character` is a letter, a mark or a number of any script (general categories L, M, N).
bool isAlphanumeric(char32_t character) noexcept;

// Whether `character` has the White_Space property: spaces, tabs, line ends, no-break spaces.
bool isWhiteSpace(char32_t character) noexcept;

// The number of user-perceived characters (extended grapheme clusters) of `text`, counting at
// most `limit`: a flag, an accented letter written with a combining mark or an emoji family
// joined by zero-width joiners each count as one. Each ill-formed byte counts as one character.
std::size_t characterCount(std::string_view text, std::size_t limit);

}  // namespace quorrel
