#pragma once

#include <cstddef>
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

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at `at`, or 0 when the bytes
// there are ill-formed. For codecs that treat the ill-formed bytes of a name one by one.
std::size_t wellFormedUTF8Length(std::string_view bytes, std::size_t at) noexcept;

}  // namespace quorrel
