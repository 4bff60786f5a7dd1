#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/time/Timestamp.h"

namespace quorrel {

// The one date form of every JSON document and reply: ISO 8601 in UTC with a "Z" suffix, with
// fractional seconds only when they are not zero, up to nanoseconds, trailing zeros trimmed:
// "2026-12-14T08:02:22Z", "2026-12-14T08:02:22.5Z", "2026-12-14T08:02:22.000000123Z".
std::string formatDate(Timestamp date);

// Room for the longest text formatDate writes, 30 bytes ("2262-04-11T23:47:16.854775807Z").
constexpr std::size_t kMaximumDateTextLength = 40;
// formatDate into `buffer`, for writers of many dates that should not allocate for each; answers
// the text as it stands in `buffer`.
std::string_view formatDate(Timestamp date, std::span<char, kMaximumDateTextLength> buffer);

// Reads "YYYY-MM-DDTHH:MM:SS", then 0 to 9 fractional digits after a ".", then "Z" or an offset
// "+HH:MM"/"-HH:MM". Anything else, an impossible calendar date or time, or a date that a
// Timestamp cannot hold gives nothing. formatDate's output reads back to the same Timestamp.
std::optional<Timestamp> parseDate(std::string_view text);

}  // namespace quorrel
