#pragma once

#include <string>
#include <string_view>

namespace quorrel {

// `bytes` as valid UTF-8 for showing to people: every ill-formed sequence (a stray byte, a
// truncated, overlong or surrogate sequence) becomes one U+FFFD, following the Unicode practice of
// replacing each maximal ill-formed subpart. Valid text comes back unchanged. File names keep
// their original bytes everywhere else; this is only for display.
std::string lossyUTF8(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (lossyUTF8 would return it unchanged).
bool isValidUTF8(std::string_view bytes) noexcept;

}  // namespace quorrel
