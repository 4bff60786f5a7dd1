#pragma once

#include "platform/dispatch/Clock.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace quorrel {

// A clock that reads another until revoked. Work that may outlive the owner of a clock (a scan's
// producer, stuck in a file system after its consumer left) reads time through one, and the owner
// revokes it before the clock goes: revoking waits out a call in progress, and from then on time
// stands still at the last reading, newly scheduled tasks never run and sleeps end at once.
class RevocableClock final : public Clock {
 public:
  explicit RevocableClock(Clock& clock);

  TimePoint now() const override;
  DelayedTask schedule(TimePoint deadline, Task task) override;
  // Ends early, false, when revoked meanwhile.
  bool sleepUntil(TimePoint deadline, std::stop_token stop) override;

  // Any thread, any number of times; never waits for a sleep.
  void revoke();

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  Clock* clock_;
  mutable TimePoint lastReading_{};
};

}  // namespace quorrel
