#pragma once

#include <cstdint>
#include <mutex>

#include "core/scanner/records/ScanEventBufferMetrics.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// The depth counters of one scan's event buffer, updated by the buffer and sampled from any
// thread. Its lock is held only to copy or update the values, so sampling never waits for the
// buffer.
class ScanEventBufferMetricsStore {
 public:
  struct State {
    ScanEventBufferMetrics metrics;
    Clock::TimePoint lastUpdatedAt;

    struct Sample {
      ScanEventBufferMetrics metrics;
      Clock::Duration age;  // since the last update
    };
    Sample sample(Clock::TimePoint at) const { return {metrics, at - lastUpdatedAt}; }
  };

  // The buffer's capacity, zero counters, updated now.
  explicit ScanEventBufferMetricsStore(std::int64_t capacity, Clock& clock = Clock::system());

  ScanEventBufferMetrics metrics() const;
  State::Sample sample(Clock::TimePoint at) const;

  // Records the buffer's depth and waiting producers; `backpressure` counts one more wait.
  void update(std::int64_t depth, std::int64_t waitingProducers, bool backpressure);

 private:
  Clock& clock_;
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace quorrel
