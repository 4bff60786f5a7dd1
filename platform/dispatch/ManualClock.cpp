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
  ++sleepers_;
  changed_.notify_all();
  changed_.wait(lock, stop, [&] { return now_ >= deadline; });
  --sleepers_;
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

void ManualClock::waitForSleepers(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return sleepers_ >= count; });
}

void ManualClock::waitForPendingTasks(std::size_t count) {
  schedule_->waitForSize(count);
}

std::size_t ManualClock::pendingTaskCount() const {
  return schedule_->size();
}

void ManualClock::moveTo(TimePoint time) {
  std::lock_guard lock(mutex_);
  now_ = std::max(now_, time);
  changed_.notify_all();
}

}  // namespace quorrel
