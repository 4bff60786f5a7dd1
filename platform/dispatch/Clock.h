#pragma once

#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Task.h"

#include <chrono>
#include <stop_token>

namespace quorrel {

// Monotonic time, delayed tasks and cancellable sleeps. Everything whose behaviour depends on
// time takes a Clock&, so that tests can drive it with a ManualClock.
class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  virtual ~Clock();

  virtual TimePoint now() const = 0;

  // Runs `task` once, at or after `deadline`, on the clock's timer thread (a ManualClock runs it
  // on the thread that advances it). The task must be short: it typically posts elsewhere.
  // Dropping the returned handle does not cancel the task.
  virtual DelayedTask schedule(TimePoint deadline, Task task) = 0;

  // Blocks until `deadline`; false when `stop` was requested first.
  virtual bool sleepUntil(TimePoint deadline, std::stop_token stop) = 0;

  bool sleepFor(Duration duration, std::stop_token stop = {});
  DelayedTask scheduleAfter(Duration delay, Task task);

  // The process-wide SystemClock.
  static Clock& system();
};

}  // namespace quorrel
