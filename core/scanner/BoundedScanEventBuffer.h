#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/scanner/ScanEvent.h"
#include "core/scanner/ScanEventBufferMetricsStore.h"

namespace quorrel {

// The first-in-first-out queue between a scan's producer and its one consumer. A producer that
// finds it full waits until the consumer takes an event, so memory in flight stays bounded by
// the capacity plus one event per waiting producer.
//
// Every operation may be called from any thread. The lock is held only to move events and
// flags, never while calling out (the backpressure hook runs outside it), so cancel() may be
// called directly from a stop callback or a destructor.
class BoundedScanEventBuffer {
 public:
  // A capacity below 1 is raised to 1. `backpressureDidStart` runs each time a producer is made
  // to wait, after the metrics update and before the producer waits.
  explicit BoundedScanEventBuffer(std::int64_t capacity,
                                  std::shared_ptr<ScanEventBufferMetricsStore> metricsStore = nullptr,
                                  std::function<void()> backpressureDidStart = nullptr);
  BoundedScanEventBuffer(const BoundedScanEventBuffer&) = delete;
  BoundedScanEventBuffer& operator=(const BoundedScanEventBuffer&) = delete;

  std::int64_t capacity() const { return capacity_; }

  // Offers one event, waiting while the buffer is full. True when it was taken (queued or handed
  // to the waiting consumer); false when the buffer was or became finished: the event is dropped.
  bool send(ScanEvent event);

  // The oldest event, waiting for one; nothing once the buffer is finished and drained. Only one
  // consumer may wait at a time: a second one stops the process.
  std::optional<ScanEvent> next();

  // No more events are accepted; queued events stay readable. Waiting producers get false.
  void finish();

  // No more events are accepted and queued ones are dropped; every waiter is released.
  void cancel();

  // True while a consumer waits in next(); lets tests and diagnostics see a starved consumer.
  bool hasWaitingReceiver() const;

 private:
  struct WaitingSender {
    ScanEvent* event;
    std::optional<bool> accepted;
  };
  struct WaitingReceiver {
    std::optional<ScanEvent> event;
    bool resumed = false;
  };

  void admitNextWaitingSenderLocked();
  void resumeWaitingSendersLocked(bool accepted);
  void resumeWaitingReceiverLocked(std::optional<ScanEvent> event);
  void updateMetricsLocked(bool backpressure);

  const std::int64_t capacity_;
  const std::shared_ptr<ScanEventBufferMetricsStore> metricsStore_;
  const std::function<void()> backpressureDidStart_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ScanEvent> events_;
  WaitingReceiver* waitingReceiver_ = nullptr;     // on the consumer's stack while it waits
  std::deque<WaitingSender*> waitingSenders_;      // on the producers' stacks, oldest first
  bool isFinished_ = false;
};

}  // namespace quorrel
