/*
 * Works out how long scan-time publications must pause, from what the last conversion cost.
 */
#include "core/volume/actor/ScanPublishCadence.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorrel {

ScanPublishCadence ScanPublishCadence::make(Clock::Duration interval, double publicationOverheadFraction) {
  const bool usable = publicationOverheadFraction > 0;  // false for NaN too
  return {interval, usable ? publicationOverheadFraction : defaultPublicationOverheadFraction};
}

Clock::Duration ScanPublishCadence::publicationDelay(Clock::Duration cost, double fraction) {
  const double usableFraction = fraction > 0 ? fraction : defaultPublicationOverheadFraction;
  // A conversion of 100 ms at a fraction of 0.02 gives a wait of 5 s.
  const double nanoseconds = std::ceil(static_cast<double>(cost.count()) / usableFraction);
  constexpr double largest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
  // Written as a negation so that NaN also lands here, with zero and negative costs.
  if (!(nanoseconds > 0)) {
    return Clock::Duration::zero();
  }
  // As a double the limit rounds up to 2^63, which the cast below could not represent, hence `>=`.
  if (nanoseconds >= largest) {
    return Clock::Duration(std::numeric_limits<std::int64_t>::max());
  }
  return Clock::Duration(static_cast<std::int64_t>(nanoseconds));
}

}  // namespace quorrel
