#pragma once

#include <chrono>
#include <optional>

#include "platform/dispatch/Clock.h"

namespace quorrel {

// The pacing of a volume's scan-status deliveries: at most one per 100 ms unless a change forces
// one, and a delivery asked for inside the window is made once, when the window ends.
struct ScanStatusDeliveryGate {
  static constexpr Clock::Duration spacing = std::chrono::milliseconds(100);

  enum class Decision { deliverNow, deliverLater, nothing };

  // `hasAudience`: a sink or a presentation subscriber is there to be told; `hasPendingDelivery`:
  // a later delivery is already scheduled.
  static Decision decide(std::optional<Clock::TimePoint> lastDelivery, Clock::TimePoint now, bool force,
                         bool hasAudience, bool hasPendingDelivery) {
    if (!lastDelivery || force || now - *lastDelivery >= spacing) {
      return Decision::deliverNow;
    }
    return hasAudience && !hasPendingDelivery ? Decision::deliverLater : Decision::nothing;
  }
};

}  // namespace quorrel
