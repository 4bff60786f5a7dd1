#include "core/scanner/ScanEventStreamLifetime.h"

#include <stop_token>
#include <utility>

namespace quorrel {

ScanEventStreamLifetime::ScanEventStreamLifetime(std::shared_ptr<BoundedScanEventBuffer> buffer)
    : buffer_(std::move(buffer)) {}

ScanEventStreamLifetime::~ScanEventStreamLifetime() {
  cancel();
  if (producer_.joinable() && producer_.get_id() == std::this_thread::get_id()) {
    producer_.detach();  // never wait for ourselves
  }
}

void ScanEventStreamLifetime::cancel() {
  std::stop_source producerStop;
  {
    std::lock_guard lock(mutex_);
    if (isCancelled_) {
      return;
    }
    isCancelled_ = true;
    producerStop = producer_.get_stop_source();
  }
  producerStop.request_stop();
  buffer_->cancel();
}

void ScanEventStreamLifetime::setProducer(std::jthread producer) {
  std::jthread previous;
  std::stop_source stopNow;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(producer_, std::move(producer));
    if (isCancelled_) {
      stopNow = producer_.get_stop_source();
    }
  }
  if (previous.joinable()) {
    previous.detach();
  }
  stopNow.request_stop();
}

ScanEventIterator ScanEventStreamLifetime::claimIterator(std::shared_ptr<RecoveryScanThrottle> recoveryThrottle) {
  std::lock_guard lock(mutex_);
  if (hasClaimedIterator_) {
    return ScanEventIterator(buffer_, nullptr, nullptr);
  }
  hasClaimedIterator_ = true;
  return ScanEventIterator(buffer_, std::make_shared<ScanEventIteratorLifetime>(shared_from_this()),
                           std::move(recoveryThrottle));
}

bool ScanEventStreamLifetime::isCancelled() const {
  std::lock_guard lock(mutex_);
  return isCancelled_;
}

}  // namespace quorrel
