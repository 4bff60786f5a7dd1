#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "core/scanner/BoundedScanEventBuffer.h"
#include "core/scanner/RecoveryScanThrottle.h"
#include "core/scanner/ScanEventIterator.h"

namespace quorrel {

// Ties a scan's producer thread to its stream: cancelling stops the producer and the buffer.
// Cancellation arrives when the consumer's stop is requested inside next(), when the consumer
// cancels directly, when the first iterator goes away, or when this object goes away.
class ScanEventStreamLifetime : public std::enable_shared_from_this<ScanEventStreamLifetime> {
 public:
  explicit ScanEventStreamLifetime(std::shared_ptr<BoundedScanEventBuffer> buffer);
  // Cancels, then waits for the producer thread to end. The producer blocks only in brokered
  // calls and sends, both of which return at once once stopped.
  ~ScanEventStreamLifetime();
  ScanEventStreamLifetime(const ScanEventStreamLifetime&) = delete;
  ScanEventStreamLifetime& operator=(const ScanEventStreamLifetime&) = delete;

  // Requests the producer's stop and cancels the buffer; any thread, any number of times. Takes
  // no lock while it calls out, and the buffer never calls back, so it may run from a stop
  // callback or a destructor.
  void cancel();

  // Keeps the producer thread; a lifetime already cancelled stops it at once. A previous
  // producer is let go (it keeps running).
  void setProducer(std::jthread producer);

  // The first claim gets a reading iterator; every later claim gets one that ends at once.
  ScanEventIterator claimIterator(std::shared_ptr<RecoveryScanThrottle> recoveryThrottle);

  bool isCancelled() const;

 private:
  const std::shared_ptr<BoundedScanEventBuffer> buffer_;
  mutable std::mutex mutex_;
  std::jthread producer_;
  bool isCancelled_ = false;
  bool hasClaimedIterator_ = false;
};

}  // namespace quorrel
