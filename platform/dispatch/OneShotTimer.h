#pragma once

#include "platform/dispatch/Clock.h"

#include <functional>
#include <memory>

namespace quorrel {

// A timer that fires its handler at most once per arming, on the clock's timer thread. Arming
// again replaces the pending firing; parking leaves none ("distant future"); neither stops a
// handler that has already started. The handler may re-arm the timer. Arming and parking never wait, so they may be called under a lock that the
// handler takes.
class OneShotTimer {
 public:
  OneShotTimer(Clock& clock, std::move_only_function<void()> handler);
  // Cancels any pending firing and waits for a handler that is running on another thread, so
  // never destroy the timer under a lock the handler takes. From inside the handler it does not
  // wait.
  ~OneShotTimer();
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  void scheduleAt(Clock::TimePoint deadline);
  void park();

 private:
  struct State;

  Clock& clock_;
  std::shared_ptr<State> state_;  // shared with the scheduled firings, which may outlive the timer
};

}  // namespace quorrel
