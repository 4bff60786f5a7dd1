/*
 * Joins a bounded event channel, with an optional metrics store and an optional hook for waiting
 * senders, to two small stocks of used vectors that travel back from consumer to producer. The
 * stocks have a mutex of their own, so recycling a batch does not contend with the channel's lock.
 */
#include "core/scanner/BoundedScanEventBuffer.h"

#include <algorithm>

namespace quorrel {
namespace {

BoundedChannel<ScanEvent>::Observer metricsObserver(std::shared_ptr<ScanEventBufferMetricsStore> metricsStore) {
  if (!metricsStore) {
    return {};
  }
  // The closure shares ownership of the store, which therefore lives at least as long as the
  // observer.
  return [store = std::move(metricsStore)](const BoundedChannel<ScanEvent>::Levels& levels) {
    store->update(static_cast<std::int64_t>(levels.queued), static_cast<std::int64_t>(levels.waitingSenders),
                  levels.senderStartedWaiting);
  };
}

// An empty std::function would make a callable, yet throwing, hook.
BoundedChannel<ScanEvent>::SenderWaitHook waitHook(std::function<void()> backpressureDidStart) {
  if (!backpressureDidStart) {
    return {};
  }
  return backpressureDidStart;
}

}  // namespace

// capacity_ is declared before channel_, so it is already clamped when the channel is built from
// it: -5 gives a channel of 1, not a huge std::size_t.
BoundedScanEventBuffer::BoundedScanEventBuffer(std::int64_t capacity,
                                               std::shared_ptr<ScanEventBufferMetricsStore> metricsStore,
                                               std::function<void()> backpressureDidStart)
    : capacity_(std::max<std::int64_t>(capacity, 1)),
      channel_(static_cast<std::size_t>(capacity_), metricsObserver(std::move(metricsStore)),
               waitHook(std::move(backpressureDidStart))) {}

void BoundedScanEventBuffer::returnSpentRecords(std::vector<ScanRecord> records) {
  keepSpent(spentRecords_, std::move(records));
}

std::vector<ScanRecord> BoundedScanEventBuffer::takeSpentRecords(std::size_t capacity) {
  return takeSpent(spentRecords_, capacity);
}

void BoundedScanEventBuffer::returnSpentCompletions(std::vector<ScanDirectoryCompletion> completions) {
  keepSpent(spentCompletions_, std::move(completions));
}

std::vector<ScanDirectoryCompletion> BoundedScanEventBuffer::takeSpentCompletions(std::size_t capacity) {
  return takeSpent(spentCompletions_, capacity);
}

template <class Item>
void BoundedScanEventBuffer::keepSpent(std::vector<std::vector<Item>>& spent, std::vector<Item> batch) {
  const std::lock_guard lock(spentMutex_);
  // A third batch stays in the parameter, which is destroyed after the guard, so its items are
  // freed without the lock held.
  if (spent.size() < kMostSpentBatches) {
    spent.push_back(std::move(batch));
  }
}

template <class Item>
std::vector<Item> BoundedScanEventBuffer::takeSpent(std::vector<std::vector<Item>>& spent, std::size_t capacity) {
  std::vector<Item> batch;
  {
    const std::lock_guard lock(spentMutex_);
    if (!spent.empty()) {
      // The batch returned last goes out first, its items still in it.
      batch = std::move(spent.back());
      spent.pop_back();
    }
  }
  // Outside the lock, since this may allocate and move items.
  batch.reserve(capacity);
  return batch;
}

}  // namespace quorrel
