#pragma once

#include <string>
#include <string_view>

namespace quorrel {

// The few Unicode operations on UTF-8 text that tool output, patterns and settings need. Bytes
// that are not UTF-8 are kept as they are; nothing here is for file names, which stay bytes.

// `text` without the white space and line breaks (the Unicode White_Space characters: space, tab,
// line feed, no-break and ideographic spaces, line and paragraph separators, ...) at both ends.
// A view into `text`.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);

// `text` with every character mapped to its full lower-case form, as the Unicode root locale
// maps it (so "BAC\u212AUP", with a Kelvin sign, becomes "backup").
std::string lowercased(std::string_view text);

// The first user-perceived character of `text` (an extended grapheme cluster: a flag, an emoji
// with its skin tone or a family joined by zero-width joiners stays whole); empty for empty text.
// A view into `text`.
std::string_view firstCharacter(std::string_view text);

}  // namespace quorrel
