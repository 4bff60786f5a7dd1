/*
 * Runs a loop of posted receives: readNext asks for one event, handle passes it on, goOn recycles
 * it and asks again. The pump has no outside owner; the closure of the pending step keeps it
 * alive. Every ending goes through stopReading and then finish, which calls the end handler.
 */
#include "core/volume/actor/ScanEventPump.h"

#include <utility>

#include "core/scanner/ScanEventStreamLifetime.h"
#include "platform/dispatch/BlockingWorkExecutor.h"

namespace quorrel {

void ScanEventPump::start(ScanEventStream stream, std::shared_ptr<Executor> queue, std::stop_token stop,
                          EventHandler onEvent, EventObserver observer, EndHandler onEnd) {
  std::shared_ptr<ScanEventPump> pump(new ScanEventPump(std::move(stream), std::move(queue), std::move(onEvent),
                                                        std::move(observer), std::move(onEnd)));
  // Registered before the first read. If a stop was already requested, the callback runs right
  // here and cancels the stream, and the first receive then leads to the usual ending.
  pump->onStop_.emplace(std::move(stop), CancelStream{pump->stream_.lifetime});
  pump->readNext();
}

ScanEventPump::ScanEventPump(ScanEventStream stream, std::shared_ptr<Executor> queue, EventHandler onEvent,
                             EventObserver observer, EndHandler onEnd)
    : stream_(std::move(stream)),
      iterator_(stream_.makeIterator()),
      queue_(std::move(queue)),
      onEvent_(std::move(onEvent)),
      observer_(std::move(observer)),
      onEnd_(std::move(onEnd)) {}

void ScanEventPump::readNext() {
  // The pending receive owns the pump; cancelling the stream always answers it.
  iterator_->nextAsync(*queue_, [self = shared_from_this()](std::optional<ScanEvent> event) {
    self->handle(std::move(event));
  });
}

void ScanEventPump::handle(std::optional<ScanEvent> event) {
  if (!event || !onEvent_(*event)) {
    stopReading();
    return;
  }
  if (!observer_) {
    goOn(std::move(*event));
    return;
  }
  // The observer may block, so it runs away from the queue; the next read is posted only after it
  // returns.
  BlockingWorkExecutor::shared().postWaitingWork([self = shared_from_this(), event = std::move(*event)]() mutable {
    self->observer_(event);
    // Fetched before the capture below moves `self` away.
    Executor& queue = *self->queue_;
    queue.post([self = std::move(self), event = std::move(event)]() mutable { self->goOn(std::move(event)); });
  });
}

void ScanEventPump::goOn(ScanEvent event) {
  iterator_->recycle(std::move(event));
  readNext();
}

void ScanEventPump::stopReading() {
  onStop_.reset();
  const std::shared_ptr<ScanEventStreamLifetime> lifetime = stream_.lifetime;
  lifetime->cancel();
  // The wait for the producer is a callback holding the pump, so no thread blocks; finish is
  // posted back to the queue.
  lifetime->whenProducerEnded([self = shared_from_this()]() mutable {
    Executor& queue = *self->queue_;
    queue.post([self = std::move(self)] { self->finish(); });
  });
}

void ScanEventPump::finish() {
  // The producer has returned: letting the stream go waits for nothing.
  iterator_.reset();
  stream_ = ScanEventStream{};
  // Taken out of the member first, so the handler and what it captured go when the call ends.
  std::exchange(onEnd_, nullptr)();
}

}  // namespace quorrel
