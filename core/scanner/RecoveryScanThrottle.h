#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/load/ThreadCPUTally.h"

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

  // `sharedTally`, when given, is another throttle's `pacedWork`: one that stands in for it counts there.
  explicit RecoveryScanThrottle(Sleeper pauseCaller, std::shared_ptr<ThreadCPUTally> sharedTally = nullptr)
      : sleeper(std::move(pauseCaller)),
        pacedWork(sharedTally ? std::move(sharedTally) : std::make_shared<ThreadCPUTally>()) {}
  virtual ~RecoveryScanThrottle() = default;

  // The pause to take before the next batch; zero for none. Never fails.
  virtual Clock::Duration nextDelay() = 0;
  // A paced scan starts: the loads that judge it are measured from now on, not over a window
  // that began before it (and holds whatever ran between it and the last scan).
  virtual void pacedScanStarts() {}

  const Sleeper sleeper;
  // The processor time of the paced scans' own threads (walkers, producer, consumer), of the
  // volumes' other background work (the owner passes after a scan) and of what either hands to the
  // compute threads, counted there: the throttle yields to the rest of the machine's and the app's
  // work, not to the work it paces, which on several walkers alone keeps more than a core busy.
  const std::shared_ptr<ThreadCPUTally> pacedWork;
};

}  // namespace quorrel
