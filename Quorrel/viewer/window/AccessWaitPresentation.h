#pragma once

#include <cstdint>
#include <optional>

#include "Quorrel/viewer/window/AccessWaitInterval.h"

namespace quorrel {

// What a viewer window's access chip shows of the tracker: a wait in progress, the last wait's
// failure (by id, so a dismissed one stays dismissed) or its cancellation (by end, so the note
// lasts a while). Nothing shows when nothing was waited for or the last wait succeeded.
struct AccessWaitPresentation {
  enum class State { active, failed, cancelled };

  State state = State::active;
  AccessWaitKind kind = AccessWaitKind::authorize;
  std::uint64_t failedID = 0;         // failed only
  Clock::TimePoint endedAt{};         // cancelled only

  friend bool operator==(const AccessWaitPresentation&, const AccessWaitPresentation&) = default;

  // An open interval wins; then the last resolved one's cancellation or failure.
  static std::optional<AccessWaitPresentation> derive(const std::optional<AccessWaitInterval>& active,
                                                      const std::optional<AccessWaitInterval>& lastResolved);
};

}  // namespace quorrel
