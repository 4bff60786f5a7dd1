#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/TimerSchedule.h"

#include <memory>
#include <stop_token>
#include <thread>

namespace quorrel {

// The real monotonic clock (std::chrono::steady_clock) with one timer thread that runs the
// scheduled tasks. The process uses one instance, Clock::system().
class SystemClock final : public Clock {
 public:
  SystemClock();
  // Stops the timer thread after the task it is running, if any; pending tasks never run.
  ~SystemClock() override;

  TimePoint now() const override;
  DelayedTask schedule(TimePoint deadline, Task task) override;
  bool sleepUntil(TimePoint deadline, std::stop_token stop) override;

 private:
  std::shared_ptr<TimerSchedule> schedule_;
  std::jthread timerThread_;  // last: stopped and joined before the schedule goes
};

}  // namespace quorrel
