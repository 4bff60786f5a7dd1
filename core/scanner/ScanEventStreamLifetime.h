#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include "core/scanner/BoundedScanEventBuffer.h"
#include "core/scanner/RecoveryScanThrottle.h"
#include "core/scanner/ScanEventIterator.h"
#include "platform/dispatch/RevocableClock.h"

namespace quorrel {

// Ties a scan's producer to its stream: cancelling stops the producer and the buffer.
// Cancellation arrives when the consumer's stop is requested inside next(), when the consumer
// cancels directly, when the first iterator goes away, or when this object goes away.
class ScanEventStreamLifetime : public std::enable_shared_from_this<ScanEventStreamLifetime> {
 public:
  using Producer = std::move_only_function<void(std::stop_token)>;

  // `producerClock`, when given, is revoked as the producer is cancelled: the consumer's clock
  // need outlive only the consumer, however long a stuck producer takes to return.
  explicit ScanEventStreamLifetime(std::shared_ptr<BoundedScanEventBuffer> buffer,
                                   std::shared_ptr<RevocableClock> producerClock = nullptr);
  // Cancels, then waits for the producer to return (unless it is the producer that lets this
  // object go). The producer blocks only in brokered calls, walks and sends, all of which return
  // at once once stopped.
  ~ScanEventStreamLifetime();
  ScanEventStreamLifetime(const ScanEventStreamLifetime&) = delete;
  ScanEventStreamLifetime& operator=(const ScanEventStreamLifetime&) = delete;

  // Requests the producer's stop and cancels the buffer; any thread, any number of times. Takes
  // no lock while it calls out, and the buffer never calls back, so it may run from a stop
  // callback or a destructor.
  void cancel();

  // Runs the producer as waiting work of the blocking-work executor, once per lifetime; a
  // lifetime already cancelled starts it with its stop requested.
  void startProducer(Producer producer);

  // The first claim gets a reading iterator; every later claim gets one that ends at once.
  ScanEventIterator claimIterator(std::shared_ptr<RecoveryScanThrottle> recoveryThrottle);

  bool isCancelled() const;
  // Requested once the stream is cancelled.
  std::stop_token stopToken() const { return cancelled_.get_token(); }

  // Runs `action` once the producer returned (on its thread), or at once, on this thread, when it
  // already did or never started. What the action owns may then let the stream go without
  // waiting, so a consumer on a queue others wait on ends a scan this way. One action at most.
  void whenProducerEnded(std::move_only_function<void()> action);

 private:
  struct ProducerRun;

  const std::shared_ptr<BoundedScanEventBuffer> buffer_;
  const std::shared_ptr<RevocableClock> producerClock_;
  mutable std::mutex mutex_;
  std::shared_ptr<ProducerRun> producer_;
  bool isCancelled_ = false;
  bool hasClaimedIterator_ = false;
  std::stop_source cancelled_;
};

}  // namespace quorrel
