/*
 * Turns each request into a delivery now, a timed flush or nothing, as the gate decides from the
 * last delivery and the pending flush. Taking or cancelling a flush raises its generation, so a
 * timer callback that reaches the queue late is turned down by takeDueFlush.
 */
#include "core/volume/actor/VolumeStatusDelivery.h"

#include "core/volume/actor/ScanStatusDeliveryGate.h"

namespace quorrel {

VolumeStatusDelivery::VolumeStatusDelivery(Clock& clock) : clock_(clock) {}

VolumeStatusDelivery::~VolumeStatusDelivery() {
  if (pendingFlush_) {
    pendingFlush_->tryCancel();
  }
}

void VolumeStatusDelivery::setSink(Sink sink, bool hasSubscribers) {
  sink_ = std::move(sink);
  if (!hasSubscribers) {
    lastSubscriberLeft();
  }
}

void VolumeStatusDelivery::lastSubscriberLeft() {
  if (!sink_) {
    cancelPending();
    lastDelivery_.reset();
  }
}

bool VolumeStatusDelivery::requestDelivery(bool force, bool hasSubscribers, const FlushWhenDue& flushWhenDue) {
  const Clock::TimePoint now = clock_.now();
  const bool hasAudience = sink_ || hasSubscribers;
  switch (ScanStatusDeliveryGate::decide(lastDelivery_, now, force, hasAudience, pendingFlush_.has_value())) {
    case ScanStatusDeliveryGate::Decision::nothing:
      return false;
    case ScanStatusDeliveryGate::Decision::deliverNow:
      // A delivery made now replaces a waiting flush, which would otherwise follow it with a
      // second one.
      cancelPending();
      lastDelivery_ = now;
      return true;
    case ScanStatusDeliveryGate::Decision::deliverLater:
      break;
  }
  // The wait is what remains of the spacing: with 100 ms and a last delivery 30 ms ago, 70 ms.
  const Clock::Duration wait = ScanStatusDeliveryGate::spacing - (now - *lastDelivery_);
  pendingFlush_ =
      clock_.scheduleAfter(wait, [flushWhenDue, generation = flushGeneration_] { flushWhenDue(generation); });
  return false;
}

bool VolumeStatusDelivery::takeDueFlush(std::uint64_t flushGeneration) {
  if (flushGeneration != flushGeneration_) {
    return false;  // cancelled after its timer had already fired
  }
  pendingFlush_.reset();
  flushGeneration_ += 1;
  // The next spacing is measured from the flush itself, not from the request that scheduled it.
  lastDelivery_ = clock_.now();
  return true;
}

void VolumeStatusDelivery::cancelPending() {
  if (pendingFlush_) {
    pendingFlush_->tryCancel();
    pendingFlush_.reset();
  }
  flushGeneration_ += 1;
}

}  // namespace quorrel
