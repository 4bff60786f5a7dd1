#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Task.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace quorrel {

class TimerSchedule;

// One task given to a clock: it waits in its clock's TimerSchedule until the deadline, then runs
// once, unless it was cancelled first. Shared by the schedule and the DelayedTask handles.
class ScheduledTask {
 public:
  ScheduledTask(Clock::TimePoint deadline, std::uint64_t sequence, Task task,
                std::weak_ptr<TimerSchedule> schedule);

  Clock::TimePoint deadline() const { return deadline_; }
  std::uint64_t sequence() const { return sequence_; }

  // Called by the clock when the deadline has come; does nothing when cancelled.
  void run();

  bool cancel() { return prevent(true); }
  bool tryCancel() { return prevent(false); }

 private:
  enum class Phase { pending, running, finished };

  bool prevent(bool waitForRunningTask);

  const Clock::TimePoint deadline_;
  const std::uint64_t sequence_;
  const std::weak_ptr<TimerSchedule> schedule_;
  std::mutex mutex_;
  std::condition_variable runFinished_;
  Phase phase_ = Phase::pending;
  std::thread::id runner_;
  Task task_;
};

}  // namespace quorrel
