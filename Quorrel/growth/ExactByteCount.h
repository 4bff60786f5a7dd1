#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorrel {

// The signs that the exact byte texts put before a count: none, "+", or the minus sign U+2212,
// which reads as a minus where a hyphen would not.
inline constexpr std::string_view kByteCountPlusSign = "+";
inline constexpr std::string_view kByteCountMinusSign = "\u2212";

// A short decimal size followed by the exact count, both after `sign`: "+1.2 MB (+1234567 bytes
// exact)". The unit (KB = 1,000 bytes up to EB) is chosen from the count before dividing, so
// 999,999 bytes read "1,000 KB (999999 bytes exact)", never "1 MB"; the figure has at most one
// fraction digit in the user's locale. Below 1,000 bytes only the count: "1 byte", "999 bytes".
std::string formatByteCountExact(std::uint64_t magnitude, std::string_view sign);

// A signed count in plain digits: "4096 bytes", "−4096 bytes" (U+2212).
std::string formatExactBytes(std::int64_t bytes);

}  // namespace quorrel
