#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorrel {

// The one rule for decimal integers in texts (root identity texts, command options): base 10,
// nothing but digits after one optional leading "+". An empty text, a sign alone, any other
// character (spaces included) or a value outside the 64-bit range gives no value.

// Unsigned: a leading "-" is accepted only before zeros ("-0" is 0, "-1" is no value).
std::optional<std::uint64_t> parseUnsignedDecimal(std::string_view text) noexcept;

// Signed: a leading "-" negates; the range is that of a signed 64-bit integer.
std::optional<std::int64_t> parseSignedDecimal(std::string_view text) noexcept;

}  // namespace quorrel
