#pragma once

#include <cstdint>
#include <memory>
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

  // The buffer's capacity, zero counters, updated now. `clock` outlives the store.
  explicit ScanEventBufferMetricsStore(std::int64_t capacity, Clock& clock = Clock::system());
  // The same on a clock the store shares in owning: a scan's own, which outlives its consumer.
  ScanEventBufferMetricsStore(std::int64_t capacity, std::shared_ptr<Clock> clock);

  ScanEventBufferMetrics metrics() const;
  State::Sample sample(Clock::TimePoint at) const;

  // Records the buffer's depth and waiting producers; `backpressure` counts one more wait.
  void update(std::int64_t depth, std::int64_t waitingProducers, bool backpressure);

 private:
  const std::shared_ptr<Clock> clock_;  // owning, or not (aliasing nothing)
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace quorrel
