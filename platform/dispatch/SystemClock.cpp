#include "platform/dispatch/SystemClock.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace quorrel {

SystemClock::SystemClock()
    : schedule_(std::make_shared<TimerSchedule>()),
      timerThread_([schedule = schedule_](std::stop_token stop) {
        while (const auto task = schedule->waitForDue(stop)) {
          task->run();
        }
      }) {}

SystemClock::~SystemClock() = default;

Clock::TimePoint SystemClock::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

DelayedTask SystemClock::schedule(TimePoint deadline, Task task) {
  return schedule_->add(deadline, std::move(task));
}

bool SystemClock::sleepUntil(TimePoint deadline, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any stopped;
  std::unique_lock lock(mutex);
  // Judged by the time, not by the wait's result: libstdc++ 12 reports a stop request as false
  // whatever the predicate says.
  stopped.wait_until(lock, stop, deadline, [] { return false; });
  return now() >= deadline;
}

}  // namespace quorrel
