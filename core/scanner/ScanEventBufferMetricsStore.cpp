/*
 * Keeps the latest and highest counts behind one mutex, with the time of the last update. update()
 * changes them together and the readers return copies, so a sample's metrics and age belong to the
 * same update.
 */
#include "core/scanner/ScanEventBufferMetricsStore.h"

#include <algorithm>
#include <utility>

namespace quorrel {

// The aliasing constructor with an empty owner yields a pointer that owns nothing, so destroying
// the store never deletes the caller's clock.
ScanEventBufferMetricsStore::ScanEventBufferMetricsStore(std::int64_t capacity, Clock& clock)
    : ScanEventBufferMetricsStore(capacity, std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &clock)) {}

// clock_ is declared before state_ and so is ready when clock_->now() runs; swapping the members
// would read an unset pointer.
ScanEventBufferMetricsStore::ScanEventBufferMetricsStore(std::int64_t capacity, std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), state_{ScanEventBufferMetrics{.capacity = capacity}, clock_->now()} {}

ScanEventBufferMetrics ScanEventBufferMetricsStore::metrics() const {
  std::lock_guard lock(mutex_);
  return state_.metrics;
}

ScanEventBufferMetricsStore::State::Sample ScanEventBufferMetricsStore::sample(Clock::TimePoint at) const {
  std::lock_guard lock(mutex_);
  return state_.sample(at);
}

void ScanEventBufferMetricsStore::update(std::int64_t depth, std::int64_t waitingProducers, bool backpressure) {
  const Clock::TimePoint now = clock_->now();
  std::lock_guard lock(mutex_);
  ScanEventBufferMetrics& metrics = state_.metrics;
  metrics.currentDepth = depth;
  // Peaks only rise: depths of 3, 7 and 2 in turn leave currentDepth at 2 and peakDepth at 7.
  metrics.peakDepth = std::max(metrics.peakDepth, depth);
  metrics.currentWaitingProducerCount = waitingProducers;
  metrics.peakWaitingProducerCount = std::max(metrics.peakWaitingProducerCount, waitingProducers);
  if (backpressure) {
    ++metrics.backpressureCount;
  }
  state_.lastUpdatedAt = now;
}

}  // namespace quorrel
