#include "core/scanner/BoundedScanEventBuffer.h"

#include <algorithm>

namespace quorrel {
namespace {

BoundedChannel<ScanEvent>::Observer metricsObserver(std::shared_ptr<ScanEventBufferMetricsStore> metricsStore) {
  if (!metricsStore) {
    return {};
  }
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

BoundedScanEventBuffer::BoundedScanEventBuffer(std::int64_t capacity,
                                               std::shared_ptr<ScanEventBufferMetricsStore> metricsStore,
                                               std::function<void()> backpressureDidStart)
    : capacity_(std::max<std::int64_t>(capacity, 1)),
      channel_(static_cast<std::size_t>(capacity_), metricsObserver(std::move(metricsStore)),
               waitHook(std::move(backpressureDidStart))) {}

void BoundedScanEventBuffer::returnSpentRecords(std::vector<ScanRecord> records) {
  const std::lock_guard lock(spentMutex_);
  if (spentRecords_.size() < kMostSpentRecordBatches) {
    spentRecords_.push_back(std::move(records));
  }
}

std::vector<ScanRecord> BoundedScanEventBuffer::takeSpentRecords(std::size_t capacity) {
  std::vector<ScanRecord> records;
  {
    const std::lock_guard lock(spentMutex_);
    if (!spentRecords_.empty()) {
      records = std::move(spentRecords_.back());
      spentRecords_.pop_back();
    }
  }
  records.reserve(capacity);
  return records;
}

std::vector<ScanRecord> BoundedScanEventBuffer::takeEmptyRecords(std::size_t capacity) {
  std::vector<ScanRecord> records = takeSpentRecords(capacity);
  records.clear();
  return records;
}

}  // namespace quorrel
