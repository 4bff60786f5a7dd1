#pragma once

#include <optional>

namespace quorrel {

// Calendar days in the time zone current at the call: TZ is read again every time, so a change
// of zone while the app runs is followed. Instants are seconds since 1970-01-01 UTC.

// The first instant of the local day that holds `unixSeconds`; nothing beyond the calendar's range.
std::optional<double> startOfLocalDay(double unixSeconds);

// The first instant of the local day after the one that holds `unixSeconds`, found by calendar
// arithmetic: 23 or 25 hours later across a daylight-saving change. Nothing beyond the range.
std::optional<double> startOfFollowingLocalDay(double unixSeconds);

}  // namespace quorrel
