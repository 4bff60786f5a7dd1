/*
 * Each poll compares the sleep total with the one the previous poll stored, calls the handler on a
 * large enough jump, then schedules the next poll. The detector and its polls share one State,
 * whose mutex guards the pending task, the last total and the stop flag and is released before the
 * handler runs.
 */
#include "platform/power/WakeDetector.h"

#include <time.h>

#include <mutex>

namespace quorrel {
namespace {

std::chrono::nanoseconds clockReading(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

struct WakeDetector::State {
  // The reader is declared before lastTotal and so is ready for this first reading; sleep before
  // construction is not reported.
  State(Clock& pollClock, std::function<void()> wakeHandler, SleepTotalReader sleepReader)
      : clock(pollClock), onWake(std::move(wakeHandler)), reader(std::move(sleepReader)), lastTotal(reader()) {}

  Clock& clock;
  std::function<void()> onWake;
  SleepTotalReader reader;
  std::chrono::nanoseconds lastTotal;
  std::mutex mutex;
  DelayedTask pending;
  bool stopped = false;
};

WakeDetector::WakeDetector(Clock& clock, std::function<void()> onWake, SleepTotalReader reader)
    : state_(std::make_shared<State>(clock, std::move(onWake), std::move(reader))) {
  schedulePoll(state_);
}

WakeDetector::~WakeDetector() {
  DelayedTask pending;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    pending = state_->pending;
  }
  pending.tryCancel();
}

std::chrono::nanoseconds WakeDetector::sleptSoFar() {
  // The boot clock is read second, so the time between the two readings adds to the total rather
  // than making it negative.
  const std::chrono::nanoseconds awake = clockReading(CLOCK_MONOTONIC);
  return clockReading(CLOCK_BOOTTIME) - awake;
}

void WakeDetector::schedulePoll(const std::shared_ptr<State>& state) {
  std::lock_guard lock(state->mutex);
  if (state->stopped) {
    return;
  }
  // The task holds State weakly, because State itself holds the task.
  state->pending = state->clock.scheduleAfter(pollInterval, [weak = std::weak_ptr(state)] {
    const std::shared_ptr<State> polled = weak.lock();
    if (!polled) {
      return;
    }
    const std::chrono::nanoseconds total = polled->reader();
    bool woke = false;
    {
      std::lock_guard pollLock(polled->mutex);
      if (polled->stopped) {
        return;
      }
      woke = total - polled->lastTotal >= minimumSleep;
      // Stored after small jumps too, so sleeps of 1.5 s in two separate polls do not add up to a
      // wake.
      polled->lastTotal = total;
    }
    if (woke) {
      polled->onWake();
    }
    schedulePoll(polled);
  });
}

}  // namespace quorrel
