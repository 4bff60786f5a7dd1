/*
 * Tries the logind listener first and falls back to the clock-based detector, returning a stop
 * function that owns whichever was chosen.
 */
#include "Quorrel/coordinator/ui/SystemWake.h"

#include <memory>

#include "Quorrel/coordinator/ui/LogindSleepListener.h"
#include "platform/power/WakeDetector.h"

namespace quorrel {

SystemWakeSource systemWakeSource(Clock& clock) {
  // The clock is held by reference, so it must outlive this source.
  return [&clock](std::function<void()> onWake) -> std::function<void()> {
    // The handler is copied here because the fallback below may still need it.
    auto listener = std::make_shared<LogindSleepListener>(onWake);
    if (listener->isListening()) {
      return [listener]() mutable { listener.reset(); };
    }
    auto detector = std::make_shared<WakeDetector>(clock, std::move(onWake));
    return [detector]() mutable { detector.reset(); };
  };
}

}  // namespace quorrel
