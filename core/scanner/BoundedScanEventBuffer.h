#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/scanner/ScanEvent.h"
#include "core/scanner/ScanEventBufferMetricsStore.h"
#include "platform/dispatch/BoundedChannel.h"

namespace quorrel {

// The first-in-first-out queue between a scan's producer and its one consumer. A producer that
// finds it full waits until the consumer takes an event, so memory in flight stays bounded by
// the capacity plus one event per waiting producer.
//
// Every operation may be called from any thread. The channel's lock is held only to move events
// and flags and to update the metrics, never while calling out (the backpressure hook runs
// outside it), so cancel() may be called directly from a stop callback or a destructor.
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
  bool send(ScanEvent event) { return channel_.send(std::move(event)); }

  // The oldest event, waiting for one; nothing once the buffer is finished and drained. Only one
  // consumer may wait at a time: a second one stops the process.
  std::optional<ScanEvent> next() { return channel_.receive(); }
  // Like next(), without blocking: the event, or nothing at the end, goes to `handler` on `executor`.
  void nextAsync(Executor& executor, BoundedChannel<ScanEvent>::ReceiveHandler handler) {
    channel_.receiveAsync(executor, std::move(handler));
  }

  // No more events are accepted; queued events stay readable. Waiting producers get false.
  void finish() { channel_.finish(); }

  // No more events are accepted and queued ones are dropped; every waiter is released.
  void cancel() { channel_.cancel(); }

  // True while a consumer waits in next(); shows a starved consumer.
  bool hasWaitingReceiver() const { return channel_.hasWaitingReceiver(); }
  // True while it holds as many events as it can: the consumer has work queued.
  bool isFull() const { return channel_.size() >= static_cast<std::size_t>(capacity_); }

  // A batch of records the consumer is done with, for the producer to fill again. Its records are
  // then written over in place on the producer's thread, their paths in the room they had: no path
  // is freed on the consumer's (which bounds a scan's speed) or made anew for most records. Keeps
  // at most two; any further one is dropped here.
  void returnSpentRecords(std::vector<ScanRecord> records);
  // A spent batch with its records as they were (an empty one when there is none), with room for
  // `capacity` records.
  std::vector<ScanRecord> takeSpentRecords(std::size_t capacity);
  // Batches of completions, kept and taken as those of records are.
  void returnSpentCompletions(std::vector<ScanDirectoryCompletion> completions);
  std::vector<ScanDirectoryCompletion> takeSpentCompletions(std::size_t capacity);

 private:
  static constexpr std::size_t kMostSpentBatches = 2;  // of each kind

  template <class Item>
  void keepSpent(std::vector<std::vector<Item>>& spent, std::vector<Item> batch);
  template <class Item>
  std::vector<Item> takeSpent(std::vector<std::vector<Item>>& spent, std::size_t capacity);

  const std::int64_t capacity_;
  BoundedChannel<ScanEvent> channel_;
  std::mutex spentMutex_;
  std::vector<std::vector<ScanRecord>> spentRecords_;  // guarded by spentMutex_
  std::vector<std::vector<ScanDirectoryCompletion>> spentCompletions_;  // guarded by spentMutex_
};

}  // namespace quorrel
