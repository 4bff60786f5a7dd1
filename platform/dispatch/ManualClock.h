#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/TimerSchedule.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>

namespace quorrel {

// A clock for tests: time stands still until the test advances it, so a rule about minutes is
// tested in microseconds and without races against real time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{});

  TimePoint now() const override;
  // The task runs during a later advance (even advance(0) when the deadline has passed).
  DelayedTask schedule(TimePoint deadline, Task task) override;
  bool sleepUntil(TimePoint deadline, std::stop_token stop) override;

  // Moves time forward (never back) and runs every task that becomes due on the calling thread,
  // in deadline order (ties in scheduling order), including tasks scheduled by those tasks when
  // they are due too. While a task runs, now() is its deadline; sleepers wake as time passes
  // their deadlines. Advance from one thread at a time.
  void advance(Duration duration);
  void advanceTo(TimePoint target);

  // Moves time from deadline to deadline, as advance does, until no task is pending and no thread
  // sleeps towards a later time; true then. A timer that keeps re-arming itself never lets the
  // clock go idle: it stops short of `horizon` from now and answers false.
  bool advanceUntilIdle(Duration horizon = std::chrono::hours(24));

  // Block until at least `count` threads are asleep in sleepUntil, or at least `count` tasks
  // are scheduled, so that a test advances only after the code under test got there.
  void waitForSleepers(std::size_t count);
  void waitForPendingTasks(std::size_t count);

  std::size_t pendingTaskCount() const;

 private:
  void moveTo(TimePoint time);
  std::optional<TimePoint> nextDeadline() const;

  std::shared_ptr<TimerSchedule> schedule_;
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  TimePoint now_;
  std::multiset<TimePoint> sleeperDeadlines_;
};

}  // namespace quorrel
