#pragma once

#include "platform/dispatch/Clock.h"

namespace quorrel {

// A viewer's pacing of scan-time publications: at most one per `interval`, and conversions of
// the tree under construction taking at most `publicationOverheadFraction` of the wall time.
struct ScanPublishCadence {
  static constexpr double defaultPublicationOverheadFraction = 0.02;

  Clock::Duration interval{};
  double publicationOverheadFraction = defaultPublicationOverheadFraction;

  // A fraction that is not above 0 (or not a number) becomes the default.
  static ScanPublishCadence make(Clock::Duration interval, double publicationOverheadFraction);

  // How long to wait after a conversion that took `cost` so that conversions stay within
  // `fraction` of the time: cost ÷ fraction, rounded up to a nanosecond and kept representable.
  static Clock::Duration publicationDelay(Clock::Duration cost, double fraction);

  friend bool operator==(const ScanPublishCadence&, const ScanPublishCadence&) = default;
};

}  // namespace quorrel
