/*
 * Converts between timestamps and the seconds since 2001 that the saved records hold. Decoding and
 * storableTimestamp() share one conversion from seconds, so a stamped date and a decoded one are
 * rounded alike.
 */
#include "Quorrel/search/ReferenceDateSeconds.h"

#include <chrono>
#include <cmath>

namespace quorrel {
namespace {

constexpr std::chrono::sys_days kReferenceDate2001{std::chrono::year(2001) / 1 / 1};
// Timestamps hold about 292 years either side of 1970.
constexpr double kReferenceDateLimitSeconds = 9.0e9;

// Rounds to the nearest nanosecond instead of cutting off, so a double just under a whole
// nanosecond does not lose one.
Timestamp timestampAtReferenceSeconds(double seconds) {
  return kReferenceDate2001 + std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace

double referenceDateSeconds(Timestamp date) {
  return std::chrono::duration<double>(date - kReferenceDate2001).count();
}

JsonResult<Timestamp> decodeReferenceDate(const nlohmann::json& json) {
  const auto seconds = decodeJsonNumber(json);
  if (!seconds) {
    return std::unexpected(seconds.error());
  }
  if (!(std::fabs(*seconds) < kReferenceDateLimitSeconds)) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::valueOutOfRange, {}, {}, {}});
  }
  return timestampAtReferenceSeconds(*seconds);
}

// Goes to a double and back, dropping the digits a double cannot hold.
Timestamp storableTimestamp(Timestamp date) { return timestampAtReferenceSeconds(referenceDateSeconds(date)); }

}  // namespace quorrel
