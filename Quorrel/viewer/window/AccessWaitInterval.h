#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dispatch/Clock.h"

namespace quorrel {

enum class AccessWaitKind { authorize, reauthorize };
enum class AccessWaitOutcome { selectionMade, cancelled, failed };

// What the app waits for, as every viewer window's chip says it.
std::string_view accessWaitText(AccessWaitKind kind);

// One span during which the app waits for the user to choose a folder to grant.
struct AccessWaitInterval {
  std::uint64_t id = 0;  // never reused by its tracker
  AccessWaitKind kind = AccessWaitKind::authorize;
  Clock::TimePoint startedAt{};
  std::optional<Clock::TimePoint> endedAt;     // none while open
  std::optional<AccessWaitOutcome> outcome;    // none while open
  friend bool operator==(const AccessWaitInterval&, const AccessWaitInterval&) = default;
};

}  // namespace quorrel
