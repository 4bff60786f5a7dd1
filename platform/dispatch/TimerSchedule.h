#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/ScheduledTask.h"
#include "platform/dispatch/Task.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace quorrel {

// The pending delayed tasks of one clock, earliest deadline first and ties in scheduling order.
// A cancelled task leaves the schedule at once, so a timer that is re-armed often keeps nothing
// alive but its current firing. Always owned through std::shared_ptr (tasks refer back to it).
class TimerSchedule : public std::enable_shared_from_this<TimerSchedule> {
 public:
  DelayedTask add(Clock::TimePoint deadline, Task task);

  // The earliest task due at `now`, taken out of the schedule; null when none is due.
  std::shared_ptr<ScheduledTask> takeDue(Clock::TimePoint now);

  // Blocks until the earliest task is due on the steady clock and takes it out; null when
  // `stop` was requested first.
  std::shared_ptr<ScheduledTask> waitForDue(std::stop_token stop);

  // Blocks until at least `count` tasks are pending.
  void waitForSize(std::size_t count);

  std::size_t size() const;
  // The earliest pending deadline, if any task is pending.
  std::optional<Clock::TimePoint> earliestDeadline() const;

  void remove(const ScheduledTask& task);

 private:
  using Key = std::pair<Clock::TimePoint, std::uint64_t>;  // deadline, then scheduling order

  std::shared_ptr<ScheduledTask> takeFirst();

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t additions_ = 0;
  std::map<Key, std::shared_ptr<ScheduledTask>> tasks_;
};

}  // namespace quorrel
