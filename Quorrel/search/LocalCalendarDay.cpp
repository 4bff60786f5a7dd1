#include "Quorrel/search/LocalCalendarDay.h"

#include <cmath>
#include <ctime>

namespace quorrel {
namespace {

// Far beyond any file date, and well inside what time_t and the broken-down year hold.
constexpr double kLocalCalendarLimitSeconds = 1e15;

// The local calendar day holding the instant, `dayOffset` days on, at midnight; nothing beyond
// the range or when mktime cannot place it.
std::optional<double> localMidnight(double unixSeconds, int dayOffset) {
  if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > kLocalCalendarLimitSeconds) {
    return std::nullopt;
  }
  tzset();
  const auto instant = static_cast<std::time_t>(std::floor(unixSeconds));
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) {
    return std::nullopt;
  }
  local.tm_mday += dayOffset;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;  // let the zone's rules decide, as the day's own offset may differ
  // mktime gives -1 both for an error and for the second before 1970; tm_wday tells them apart.
  local.tm_wday = -1;
  const std::time_t midnight = std::mktime(&local);
  if (midnight == static_cast<std::time_t>(-1) && local.tm_wday == -1) {
    return std::nullopt;
  }
  return static_cast<double>(midnight);
}

}  // namespace

std::optional<double> startOfLocalDay(double unixSeconds) { return localMidnight(unixSeconds, 0); }

std::optional<double> startOfFollowingLocalDay(double unixSeconds) { return localMidnight(unixSeconds, 1); }

}  // namespace quorrel
