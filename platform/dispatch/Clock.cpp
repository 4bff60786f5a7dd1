#include "platform/dispatch/Clock.h"

#include "platform/dispatch/SystemClock.h"

#include <utility>

namespace quorrel {

namespace {

// now + delay, held at the end of time instead of overflowing.
Clock::TimePoint deadlineAfter(Clock::TimePoint now, Clock::Duration delay) {
  if (delay > Clock::TimePoint::max() - now) {
    return Clock::TimePoint::max();
  }
  return now + delay;
}

}  // namespace

Clock::~Clock() = default;

bool Clock::sleepFor(Duration duration, std::stop_token stop) {
  return sleepUntil(deadlineAfter(now(), duration), std::move(stop));
}

DelayedTask Clock::scheduleAfter(Duration delay, Task task) {
  return schedule(deadlineAfter(now(), delay), std::move(task));
}

Clock& Clock::system() {
  // Never destroyed, so that tasks and sleeps may use it until the process ends.
  static SystemClock* const clock = new SystemClock();
  return *clock;
}

}  // namespace quorrel
