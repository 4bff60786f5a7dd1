#pragma once

#include <cstdint>
#include <string>

namespace quorrel {

// Byte counts as file sizes are written throughout the app: decimal units (1 KB = 1,000 bytes),
// whole kilobytes, one decimal for megabytes, two from gigabytes up, trailing zeros dropped, and
// a unit chosen so the rounded figure stays under 1,000: 67,108,864 → "67.1 MB", 1,500 → "2 KB",
// 999,999 → "1 MB", 1 → "1 byte", 0 → "Zero KB". Negative counts keep their sign.
// The decimal point is always "."; the figures never need grouping.
std::string formatFileByteCount(std::int64_t bytes);

// A change in bytes by the same rules, always signed where it is not zero: "+1.2 MB", "−3 KB" with
// the minus sign U+2212 (which reads as a minus where a hyphen does not), "Zero KB".
std::string formatSignedFileByteCount(std::int64_t delta);

// Byte counts of memory, by the same rules in units of 1,024 bytes: 1,073,741,824 → "1 GB",
// 1,610,612,736 → "1.5 GB".
std::string formatMemoryByteCount(std::int64_t bytes);

}  // namespace quorrel
