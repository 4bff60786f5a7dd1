#include "platform/dispatch/OneShotTimer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace quorrel {

struct OneShotTimer::State {
  explicit State(std::move_only_function<void()> timerHandler)
      : handler(std::move(timerHandler)) {}

  // Runs the handler unless the timer was re-armed, parked or destroyed since this firing was
  // scheduled.
  void fire(std::uint64_t firedGeneration) {
    {
      std::lock_guard lock(mutex);
      if (destroyed || firedGeneration != generation) {
        return;
      }
      runner = std::this_thread::get_id();
    }
    handler();
    std::lock_guard lock(mutex);
    runner.reset();
    handlerReturned.notify_all();
  }

  std::mutex mutex;
  std::condition_variable handlerReturned;
  std::move_only_function<void()> handler;
  std::uint64_t generation = 0;  // of the latest arming or parking
  bool destroyed = false;
  std::optional<std::thread::id> runner;  // the thread running the handler, if any
  DelayedTask pending;
};

OneShotTimer::OneShotTimer(Clock& clock, std::move_only_function<void()> handler)
    : clock_(clock), state_(std::make_shared<State>(std::move(handler))) {}

OneShotTimer::~OneShotTimer() {
  DelayedTask pending;
  std::move_only_function<void()> handler;  // destroyed outside the lock
  {
    std::unique_lock lock(state_->mutex);
    state_->destroyed = true;
    pending = std::move(state_->pending);
    const auto self = std::this_thread::get_id();
    state_->handlerReturned.wait(lock, [&] { return !state_->runner || *state_->runner == self; });
    if (!state_->runner) {  // not called from inside the handler, which is still executing
      handler = std::move(state_->handler);
    }
  }
  pending.tryCancel();
}

void OneShotTimer::scheduleAt(Clock::TimePoint deadline) {
  DelayedTask replaced;
  {
    std::lock_guard lock(state_->mutex);
    const std::uint64_t generation = ++state_->generation;
    replaced = std::exchange(
        state_->pending,
        clock_.schedule(deadline, [state = state_, generation] { state->fire(generation); }));
  }
  replaced.tryCancel();
}

void OneShotTimer::park() {
  DelayedTask parked;
  {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    parked = std::move(state_->pending);
  }
  parked.tryCancel();
}

}  // namespace quorrel
