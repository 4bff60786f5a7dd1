/*
 * Tells when a publication is due by counting mutations against a threshold and, in a scan with a
 * cadence, by holding back after each conversion. Timing a conversion sets both the earliest time
 * countMutation respects and the backoff that stretches loopPeriod. Loop ticks carry a generation,
 * so one that fired before stopLoop can be told from a tick of the running loop.
 */
#include "core/volume/actor/VolumePublicationCadence.h"

#include <algorithm>

#include "core/volume/actor/ScanBuilderPublication.h"

namespace quorrel {

VolumePublicationCadence::VolumePublicationCadence(Clock& clock, PublishPolicy policy)
    : clock_(clock), policy_(policy) {}

VolumePublicationCadence::~VolumePublicationCadence() {
  if (loopTimer_) {
    loopTimer_->tryCancel();
  }
}

bool VolumePublicationCadence::countMutation(bool scanning) {
  mutationsSinceLastPublish_ += 1;
  const int threshold = scanning ? policy_.scanBatchSize : policy_.batchSize;
  if (mutationsSinceLastPublish_ < threshold) {
    return false;
  }
  // A held-back mutation stays counted, so the first one after the waiting time is due at once.
  return !(scanning && scanCadence_ && nextAdaptivePublicationAt_ && clock_.now() < *nextAdaptivePublicationAt_);
}

void VolumePublicationCadence::recordPublished() noexcept {
  lastPublishedVersion_ = indexVersion_;
  mutationsSinceLastPublish_ = 0;
}

ScanBuilder::FinalizedTree VolumePublicationCadence::convert(ScanBuilder& builder, bool finalizes) {
  const Clock::TimePoint started = clock_.now();
  ScanBuilder::FinalizedTree converted = ScanBuilderPublication::convert(builder, finalizes);
  const Clock::TimePoint finished = clock_.now();
  recordConversionCost(finished - started, finished);
  return converted;
}

// The cost is kept even without a cadence, so that setScanCadence can apply it later. With an
// interval of 1 s and a delay of 3 s, a conversion that finished at 10 s allows the next
// publication at 13 s; with a delay of 0.2 s, at 11 s.
void VolumePublicationCadence::recordConversionCost(Clock::Duration cost, Clock::TimePoint finishedAt) {
  lastConversionDuration_ = cost;
  lastConversionFinishedAt_ = finishedAt;
  if (!scanCadence_) {
    return;
  }
  const Clock::Duration delay = ScanPublishCadence::publicationDelay(cost, scanCadence_->publicationOverheadFraction);
  costBackoff_ = delay;
  nextAdaptivePublicationAt_ = finishedAt + std::max(scanCadence_->interval, delay);
}

void VolumePublicationCadence::resetAdaptivePacing() {
  costBackoff_ = Clock::Duration::zero();
  nextAdaptivePublicationAt_.reset();
  lastConversionDuration_.reset();
  lastConversionFinishedAt_.reset();
}

bool VolumePublicationCadence::setScanCadence(std::optional<ScanPublishCadence> cadence) {
  if (cadence == scanCadence_) {
    return false;
  }
  if (!cadence) {
    scanCadence_.reset();
    // This forgets the last conversion too, so a cadence set afterwards starts without backoff
    // until another conversion is timed.
    resetAdaptivePacing();
    return true;
  }
  scanCadence_ = cadence;
  if (!lastConversionDuration_) {
    costBackoff_ = Clock::Duration::zero();
    nextAdaptivePublicationAt_.reset();
  } else if (lastConversionFinishedAt_) {
    // The new pacing applies to the last conversion already.
    recordConversionCost(*lastConversionDuration_, *lastConversionFinishedAt_);
  }
  return true;
}

Clock::Duration VolumePublicationCadence::loopPeriod(bool scanning) const {
  if (!scanning) {
    return policy_.interval;
  }
  return scanCadence_ ? std::max(scanCadence_->interval, costBackoff_) : policy_.scanInterval;
}

// The period is read when the timer is set, so a backoff that changes meanwhile counts from the
// next call.
void VolumePublicationCadence::startLoop(bool scanning, const TickWhenDue& tickWhenDue) {
  loopTimer_ = clock_.scheduleAfter(loopPeriod(scanning),
                                    [tickWhenDue, generation = loopGeneration_] { tickWhenDue(generation); });
}

// The generation rises even without a timer, because a tick may already be on its way to the
// queue; isCurrentLoop then turns it down.
void VolumePublicationCadence::stopLoop() {
  loopGeneration_ += 1;
  if (loopTimer_) {
    loopTimer_->tryCancel();
    loopTimer_.reset();
  }
}

}  // namespace quorrel
