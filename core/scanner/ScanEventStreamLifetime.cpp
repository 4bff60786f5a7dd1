/*
 * Runs a scan's producer on an executor thread and ties its end to the stream's cancellation
 * through a ProducerRun that both sides share. The lifetime's own mutex guards the cancelled flag,
 * the claim and the pointer to the run; the run's mutex guards what the producer's thread
 * exchanges with the destructor and whenProducerEnded(). Signals and the end action go out with
 * neither mutex held.
 */
#include "core/scanner/ScanEventStreamLifetime.h"

#include <condition_variable>
#include <thread>
#include <utility>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/invariant/Invariant.h"
#include "platform/memory/HeapStatistics.h"

namespace quorrel {

// One run of the producer, shared with the executor's thread that runs it.
struct ScanEventStreamLifetime::ProducerRun {
  std::stop_source stop;
  std::mutex mutex;
  std::condition_variable ended;
  std::thread::id thread;  // once it started
  bool hasEnded = false;
  std::move_only_function<void()> onEnded;

  // Before the producer starts, `thread` holds the default id, which matches no running thread, so
  // an early waiter still waits for the end.
  void waitUntilEnded() {
    std::unique_lock lock(mutex);
    if (thread != std::this_thread::get_id()) {  // never wait for ourselves
      ended.wait(lock, [this] { return hasEnded; });
    }
  }
};

ScanEventStreamLifetime::ScanEventStreamLifetime(std::shared_ptr<BoundedScanEventBuffer> buffer,
                                                 std::shared_ptr<RevocableClock> producerClock)
    : buffer_(std::move(buffer)), producerClock_(std::move(producerClock)) {}

ScanEventStreamLifetime::~ScanEventStreamLifetime() {
  cancel();
  // The stop has to be requested first, or this wait could last as long as the rest of the scan.
  if (producer_) {
    producer_->waitUntilEnded();
  }
}

void ScanEventStreamLifetime::cancel() {
  std::shared_ptr<ProducerRun> producer;
  {
    std::lock_guard lock(mutex_);
    if (isCancelled_) {
      return;
    }
    isCancelled_ = true;
    // The copy lets the stop be requested after unlocking. Stop callbacks run on the requesting
    // thread, and one that called isCancelled() under this lock would deadlock.
    producer = producer_;
  }
  if (producer) {
    producer->stop.request_stop();
  }
  // Wakes a pause begun by nextAsync(), which then finds isCancelled_ already set and hands over
  // nothing.
  cancelled_.request_stop();
  buffer_->cancel();
  if (producerClock_) {
    producerClock_->revoke();  // waits out a reading in progress, never the producer
  }
}

void ScanEventStreamLifetime::whenProducerEnded(std::move_only_function<void()> action) {
  std::shared_ptr<ProducerRun> producer;
  {
    std::lock_guard lock(mutex_);
    producer = producer_;
  }
  if (producer) {
    std::lock_guard lock(producer->mutex);
    // Testing hasEnded and storing the action under one lock leaves no gap: either the producer's
    // thread finds the action when it ends, or the action runs below on this thread.
    if (!producer->hasEnded) {
      requireInvariant(!producer->onEnded, "a second action waited for a scan stream's producer");
      producer->onEnded = std::move(action);
      return;
    }
  }
  action();
}

void ScanEventStreamLifetime::startProducer(Producer producer) {
  auto run = std::make_shared<ProducerRun>();
  bool stopNow = false;
  {
    std::lock_guard lock(mutex_);
    requireInvariant(!producer_, "a scan stream's producer was started twice");
    producer_ = run;
    // Read under the same lock that publishes the run. A cancel() before this point found no run,
    // so stopNow passes the stop on; a later one finds the run and stops it itself.
    stopNow = isCancelled_;
  }
  if (stopNow) {
    run->stop.request_stop();
  }
  BlockingWorkExecutor::shared().postWaitingWork([run, producer = std::move(producer)]() mutable {
    {
      std::lock_guard lock(run->mutex);
      run->thread = std::this_thread::get_id();
    }
    producer(run->stop.get_token());
    producer = nullptr;  // what it captured goes before anyone hears that it ended
    returnThreadCachedBlocks();  // the pool thread may now idle for long
    std::move_only_function<void()> onEnded;
    {
      std::lock_guard lock(run->mutex);
      run->hasEnded = true;
      // Taken out here and called after unlocking, because the action may release the stream,
      // whose destructor locks this same mutex.
      onEnded = std::move(run->onEnded);
      run->ended.notify_all();
    }
    if (onEnded) {
      onEnded();
    }
  });
}

ScanEventIterator ScanEventStreamLifetime::claimIterator(std::shared_ptr<RecoveryScanThrottle> recoveryThrottle) {
  std::lock_guard lock(mutex_);
  if (hasClaimedIterator_) {
    return ScanEventIterator(buffer_, nullptr, nullptr);
  }
  hasClaimedIterator_ = true;
  // shared_from_this() needs the stream lifetime to be held by a shared_ptr already and throws
  // std::bad_weak_ptr otherwise. The iterator's share then keeps it alive.
  return ScanEventIterator(buffer_, std::make_shared<ScanEventIteratorLifetime>(shared_from_this()),
                           std::move(recoveryThrottle));
}

bool ScanEventStreamLifetime::isCancelled() const {
  std::lock_guard lock(mutex_);
  return isCancelled_;
}

}  // namespace quorrel
