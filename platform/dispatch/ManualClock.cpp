/*
 * Keeps a hand-driven time under mutex_ and gives tasks to a TimerSchedule, from which advanceTo
 * takes the due ones one by one. Sleeping threads register their deadlines, and moveTo wakes them
 * to compare the new time with their own. Tasks run with mutex_ released, so they may call now()
 * or schedule().
 */
#include "platform/dispatch/ManualClock.h"

#include <algorithm>
#include <utility>

namespace quorrel {

ManualClock::ManualClock(TimePoint start)
    : schedule_(std::make_shared<TimerSchedule>()), now_(start) {}

Clock::TimePoint ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

DelayedTask ManualClock::schedule(TimePoint deadline, Task task) {
  return schedule_->add(deadline, std::move(task));
}

bool ManualClock::sleepUntil(TimePoint deadline, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (now_ >= deadline) {
    return true;
  }
  const auto sleeper = sleeperDeadlines_.insert(deadline);
  // Wakes waitForSleepers too, which waits on the same condition variable for the set to grow.
  changed_.notify_all();
  changed_.wait(lock, stop, [&] { return now_ >= deadline; });
  // Erased by iterator, so another sleeper with an equal deadline stays registered.
  sleeperDeadlines_.erase(sleeper);
  return now_ >= deadline;  // not the wait's result, which libstdc++ 12 gets wrong on a stop
}

void ManualClock::advance(Duration duration) {
  advanceTo(now() + duration);
}

void ManualClock::advanceTo(TimePoint target) {
  while (const auto task = schedule_->takeDue(target)) {
    moveTo(task->deadline());
    task->run();
  }
  moveTo(target);
}

bool ManualClock::advanceUntilIdle(Duration horizon) {
  const TimePoint limit = now() + horizon;
  while (const std::optional<TimePoint> next = nextDeadline()) {
    // With a horizon of 10 s and tasks due in 4 s and 12 s, the first runs at 4 s, then time stops
    // at 10 s and the answer is false.
    if (*next > limit) {
      advanceTo(limit);
      return false;
    }
    advanceTo(*next);
  }
  return true;
}

void ManualClock::waitForSleepers(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return sleeperDeadlines_.size() >= count; });
}

void ManualClock::waitForPendingTasks(std::size_t count) {
  schedule_->waitForSize(count);
}

std::size_t ManualClock::pendingTaskCount() const {
  return schedule_->size();
}

std::optional<Clock::TimePoint> ManualClock::nextDeadline() const {
  std::optional<TimePoint> next = schedule_->earliestDeadline();
  std::lock_guard lock(mutex_);
  // A sleeper whose deadline has passed is waking up, not waiting for time.
  if (const auto sleeper = sleeperDeadlines_.upper_bound(now_); sleeper != sleeperDeadlines_.end()) {
    next = next ? std::min(*next, *sleeper) : *sleeper;
  }
  return next;
}

void ManualClock::moveTo(TimePoint time) {
  std::lock_guard lock(mutex_);
  // With now_ at 10, a task overdue since 7 runs at 10.
  now_ = std::max(now_, time);
  changed_.notify_all();
}

}  // namespace quorrel
