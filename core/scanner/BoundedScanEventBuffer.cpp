#include "core/scanner/BoundedScanEventBuffer.h"

#include <algorithm>
#include <utility>

#include "platform/invariant/Invariant.h"

namespace quorrel {

BoundedScanEventBuffer::BoundedScanEventBuffer(std::int64_t capacity,
                                               std::shared_ptr<ScanEventBufferMetricsStore> metricsStore,
                                               std::function<void()> backpressureDidStart)
    : capacity_(std::max<std::int64_t>(capacity, 1)),
      metricsStore_(std::move(metricsStore)),
      backpressureDidStart_(std::move(backpressureDidStart)) {}

bool BoundedScanEventBuffer::send(ScanEvent event) {
  std::unique_lock lock(mutex_);
  if (isFinished_) {
    return false;
  }
  if (waitingReceiver_ != nullptr) {
    resumeWaitingReceiverLocked(std::move(event));  // handed over: the depth did not change
    return true;
  }
  if (std::cmp_less(events_.size(), capacity_)) {
    events_.push_back(std::move(event));
    updateMetricsLocked(false);
    return true;
  }
  WaitingSender sender{&event, std::nullopt};
  waitingSenders_.push_back(&sender);
  updateMetricsLocked(true);
  if (backpressureDidStart_) {
    lock.unlock();
    backpressureDidStart_();
    lock.lock();
  }
  changed_.wait(lock, [&] { return sender.accepted.has_value(); });
  return *sender.accepted;
}

std::optional<ScanEvent> BoundedScanEventBuffer::next() {
  std::unique_lock lock(mutex_);
  if (!events_.empty()) {
    ScanEvent event = std::move(events_.front());
    events_.pop_front();
    admitNextWaitingSenderLocked();
    updateMetricsLocked(false);
    return event;
  }
  if (isFinished_) {
    return std::nullopt;
  }
  requireInvariant(waitingReceiver_ == nullptr, "a second consumer waited on a scan event buffer");
  WaitingReceiver receiver;
  waitingReceiver_ = &receiver;
  changed_.wait(lock, [&] { return receiver.resumed; });
  return std::move(receiver.event);
}

void BoundedScanEventBuffer::finish() {
  std::lock_guard lock(mutex_);
  if (isFinished_) {
    return;
  }
  isFinished_ = true;
  resumeWaitingReceiverLocked(std::nullopt);
  resumeWaitingSendersLocked(false);
  updateMetricsLocked(false);
}

void BoundedScanEventBuffer::cancel() {
  std::deque<ScanEvent> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  if (isFinished_ && events_.empty() && waitingReceiver_ == nullptr && waitingSenders_.empty()) {
    return;
  }
  isFinished_ = true;
  dropped.swap(events_);
  resumeWaitingReceiverLocked(std::nullopt);
  resumeWaitingSendersLocked(false);
  updateMetricsLocked(false);
}

bool BoundedScanEventBuffer::hasWaitingReceiver() const {
  std::lock_guard lock(mutex_);
  return waitingReceiver_ != nullptr;
}

void BoundedScanEventBuffer::admitNextWaitingSenderLocked() {
  if (isFinished_ || std::cmp_greater_equal(events_.size(), capacity_) || waitingSenders_.empty()) {
    return;
  }
  WaitingSender* sender = waitingSenders_.front();
  waitingSenders_.pop_front();
  events_.push_back(std::move(*sender->event));
  sender->accepted = true;
  changed_.notify_all();  // under the lock: the sender's record lives on its stack
}

void BoundedScanEventBuffer::resumeWaitingSendersLocked(bool accepted) {
  for (WaitingSender* sender : std::exchange(waitingSenders_, {})) {
    sender->accepted = accepted;
  }
  changed_.notify_all();
}

void BoundedScanEventBuffer::resumeWaitingReceiverLocked(std::optional<ScanEvent> event) {
  if (waitingReceiver_ == nullptr) {
    return;
  }
  waitingReceiver_->event = std::move(event);
  waitingReceiver_->resumed = true;
  waitingReceiver_ = nullptr;
  changed_.notify_all();
}

void BoundedScanEventBuffer::updateMetricsLocked(bool backpressure) {
  if (metricsStore_) {
    metricsStore_->update(static_cast<std::int64_t>(events_.size()),
                          static_cast<std::int64_t>(waitingSenders_.size()), backpressure);
  }
}

}  // namespace quorrel
