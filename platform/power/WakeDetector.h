#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// Notices that the machine slept: the boot clock counts time asleep and the monotonic clock does
// not, so their difference jumps across a sleep. Polls every few seconds on the clock's timer
// thread and calls the handler there (it should only post elsewhere) once per jump of at least
// `minimumSleep`. The fallback where no login manager announces waking.
class WakeDetector {
 public:
  // The boot clock's lead over the monotonic clock now; the default reads both.
  using SleepTotalReader = std::function<std::chrono::nanoseconds()>;

  static constexpr Clock::Duration pollInterval = std::chrono::seconds(5);
  static constexpr std::chrono::nanoseconds minimumSleep = std::chrono::seconds(2);

  WakeDetector(Clock& clock, std::function<void()> onWake, SleepTotalReader reader = &WakeDetector::sleptSoFar);
  // Stops polling; the handler is not called once this returns, unless it runs right now.
  ~WakeDetector();
  WakeDetector(const WakeDetector&) = delete;
  WakeDetector& operator=(const WakeDetector&) = delete;

  static std::chrono::nanoseconds sleptSoFar();

 private:
  struct State;
  static void schedulePoll(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
};

}  // namespace quorrel
