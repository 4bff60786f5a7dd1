#include "platform/dispatch/RevocableClock.h"

#include <memory>
#include <utility>

namespace quorrel {

RevocableClock::RevocableClock(Clock& clock) : clock_(&clock) {}

Clock::TimePoint RevocableClock::now() const {
  std::lock_guard lock(mutex_);
  if (clock_ != nullptr) {
    lastReading_ = clock_->now();
  }
  return lastReading_;
}

DelayedTask RevocableClock::schedule(TimePoint deadline, Task task) {
  std::lock_guard lock(mutex_);
  return clock_ != nullptr ? clock_->schedule(deadline, std::move(task)) : DelayedTask();
}

bool RevocableClock::sleepUntil(TimePoint deadline, std::stop_token stop) {
  // Timed by a task on the clock rather than a sleep in it, so that revoking never waits for one.
  auto due = std::make_shared<bool>(false);
  std::unique_lock lock(mutex_);
  if (clock_ == nullptr) {
    return false;
  }
  DelayedTask wake = clock_->schedule(deadline, [this, due] {
    std::lock_guard wakeLock(mutex_);
    *due = true;
    changed_.notify_all();
  });
  changed_.wait(lock, stop, [&] { return *due || clock_ == nullptr; });
  const bool reached = *due;
  lock.unlock();
  wake.cancel();  // outside the lock the task takes
  return reached;
}

void RevocableClock::revoke() {
  std::lock_guard lock(mutex_);
  clock_ = nullptr;
  changed_.notify_all();
}

}  // namespace quorrel
