#pragma once

#include <functional>
#include <stop_token>
#include <utility>

#include "platform/dispatch/Clock.h"

namespace quorrel {

// Slows recovery scans down when the machine is busy. The scan event stream asks it for a pause
// before it hands each batch of records or completions to the consumer. Implementations are
// shared between scans and guard their own state, so both operations may be called from any
// thread.
class RecoveryScanThrottle {
 public:
  // Pauses the caller for about `delay`, returning early when `stop` is requested. It may throw;
  // callers ignore what it throws.
  using Sleeper = std::function<void(Clock::Duration delay, std::stop_token stop)>;

  explicit RecoveryScanThrottle(Sleeper pauseCaller) : sleeper(std::move(pauseCaller)) {}
  virtual ~RecoveryScanThrottle() = default;

  // The pause to take before the next batch; zero for none. Never fails.
  virtual Clock::Duration nextDelay() = 0;

  const Sleeper sleeper;
};

}  // namespace quorrel
