/*
 * Takes a task from pending to finished under mutex_, so that run() and prevent() agree on who
 * gets it: the first to find it pending moves it out, and the other leaves it alone. The task
 * itself runs with the lock released.
 */
#include "platform/dispatch/ScheduledTask.h"

#include "platform/dispatch/TimerSchedule.h"

#include <utility>

namespace quorrel {

ScheduledTask::ScheduledTask(Clock::TimePoint deadline, std::uint64_t sequence, Task task,
                             std::weak_ptr<TimerSchedule> schedule)
    : deadline_(deadline),
      sequence_(sequence),
      schedule_(std::move(schedule)),
      task_(std::move(task)) {}

void ScheduledTask::run() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::pending) {
      return;
    }
    phase_ = Phase::running;
    runner_ = std::this_thread::get_id();
    task = std::exchange(task_, nullptr);
  }
  task();
  task = nullptr;  // what the task captured is gone before a waiting cancel() returns
  std::lock_guard lock(mutex_);
  phase_ = Phase::finished;
  runFinished_.notify_all();
}

bool ScheduledTask::prevent(bool waitForRunningTask) {
  Task dropped;  // destroyed last, outside every lock
  {
    std::unique_lock lock(mutex_);
    if (phase_ == Phase::running) {
      // A task that cancels itself would wait for its own end, so on the running thread this
      // returns at once.
      if (waitForRunningTask && runner_ != std::this_thread::get_id()) {
        runFinished_.wait(lock, [&] { return phase_ == Phase::finished; });
      }
      return false;
    }
    if (phase_ == Phase::finished) {
      return false;
    }
    phase_ = Phase::finished;
    dropped = std::exchange(task_, nullptr);
  }
  // Reached with mutex_ released; a schedule that is already gone needs no removal.
  if (const auto schedule = schedule_.lock()) {
    schedule->remove(*this);
  }
  return true;
}

}  // namespace quorrel
