#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// Standard base64 (RFC 4648, with "=" padding, no line breaks).
std::string base64Encode(std::string_view bytes);

// The bytes of a standard base64 text, or nothing when the text is not one: a wrong length,
// a character outside the alphabet, padding anywhere but at the end, or whitespace.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace quorrel
