/*
 * Takes memory readings on a private serial queue and hands them over in two ways. Timed readings
 * go from the clock's callback through the queue into a buffer guarded by a mutex, and the owner
 * empties that buffer after being asked. Boundary readings go straight to their reply. Both paths
 * share the date of the last reading, and a generation number tells events of the current timer
 * from those of a replaced one.
 */
#include "Quorrel/diagnostics/MemoryTimelineSampler.h"

#include <cmath>
#include <string>
#include <utility>

namespace quorrel {

std::shared_ptr<MemoryTimelineSampler> MemoryTimelineSampler::make(Clock& clock, WallClock now, Reader reader,
                                                                   std::function<void()> scheduleDelivery) {
  return std::shared_ptr<MemoryTimelineSampler>(
      new MemoryTimelineSampler(clock, std::move(now), std::move(reader), std::move(scheduleDelivery)));
}

MemoryTimelineSampler::MemoryTimelineSampler(Clock& clock, WallClock now, Reader reader,
                                             std::function<void()> scheduleDelivery)
    : clock_(clock),
      now_(std::move(now)),
      reader_(std::move(reader)),
      scheduleDelivery_(std::move(scheduleDelivery)),
      queue_(std::string(queueLabel)) {}

// No queue task can be running here: each holds the sampler while it runs.
MemoryTimelineSampler::~MemoryTimelineSampler() {
  // The clock's callback holds only a weak pointer, so one that still runs after this cancel finds
  // no sampler and does nothing.
  if (timer_) {
    timer_->tryCancel();
  }
}

Clock::Duration MemoryTimelineSampler::timerPeriod(double intervalSeconds) {
  constexpr double dayMilliseconds = 86'400'000;
  // Rounding comes before the clamp: 0.0004 s becomes 0 ms and is raised to 1 ms. The clamp also
  // brings infinity into range before the cast to an integer.
  const double milliseconds = std::isnan(intervalSeconds) ? 0 : std::round(intervalSeconds * 1000);
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::clamp(milliseconds, 1.0, dayMilliseconds)));
}

void MemoryTimelineSampler::configure(double intervalSeconds) {
  const Clock::Duration period = timerPeriod(intervalSeconds);
  queue_.sync([this, period] {
    if (timer_ && period == period_) {
      return;
    }
    // Cancelling may come too late for an event already posted to the queue. Advancing the
    // generation first makes timerFired drop such an event.
    ++configurationGeneration_;
    if (timer_) {
      timer_->tryCancel();
    }
    period_ = period;
    arm(clock_.now() + period, configurationGeneration_);
  });
}

void MemoryTimelineSampler::arm(Clock::TimePoint deadline, std::uint64_t generation) {
  // Each timer fires once and is armed again by timerFired. The callback only posts, so the
  // reading and the timer's fields stay on the sampler's queue.
  timer_ = clock_.schedule(deadline, [weak = weak_from_this(), deadline, generation] {
    if (const auto sampler = weak.lock()) {
      sampler->queue_.post([weak, deadline, generation] {
        if (const auto owner = weak.lock()) {
          owner->timerFired(deadline, generation);
        }
      });
    }
  });
}

void MemoryTimelineSampler::timerFired(Clock::TimePoint deadline, std::uint64_t generation) {
  if (generation != configurationGeneration_ || period_ == Clock::Duration::zero()) {
    return;  // a replaced timer's event, or the sampler stopped
  }
  // The next deadline follows from this one, so the timer keeps its phase.
  arm(deadline + period_, generation);
  // The date is taken before the measurement, and it is stored below even when the measurement
  // fails, so a failed attempt also holds back a boundary reading.
  const Timestamp recordedAt = now_();
  std::optional<MemoryTimelineMemoryReading> reading = reader_();
  lastProcessReadAt_ = recordedAt;
  enqueue({recordedAt, reading});
}

void MemoryTimelineSampler::enqueue(MemoryTimelineSamplerObservation observation) {
  bool askForDelivery = false;
  {
    const std::lock_guard lock(pendingMutex_);
    // A full buffer loses its oldest reading: with 256 waiting, the first goes and the new one
    // becomes the last.
    if (pendingObservations_.size() >= handoffCapacity) {
      pendingObservations_.erase(pendingObservations_.begin());
    }
    pendingObservations_.push_back(std::move(observation));
    // The exchange returns the previous flag, so only the first reading since the last collection
    // asks. The request itself is made after the lock is released, which lets the callback's work
    // take the mutex.
    askForDelivery = !std::exchange(deliveryIsScheduled_, true);
  }
  if (askForDelivery) {
    scheduleDelivery_();
  }
}

std::vector<MemoryTimelineSamplerObservation> MemoryTimelineSampler::takePendingObservations() {
  const std::lock_guard lock(pendingMutex_);
  // The flag is cleared under the same lock that empties the buffer. A reading added later
  // therefore finds it false and asks again, and none is left waiting unannounced.
  deliveryIsScheduled_ = false;
  return std::exchange(pendingObservations_, {});
}

void MemoryTimelineSampler::readBoundaryObservation(BoundaryReply reply) {
  queue_.post([weak = weak_from_this(), reply = std::move(reply)] {
    // If the sampler has gone by the time this runs, the reply is never called.
    const auto sampler = weak.lock();
    if (!sampler) {
      return;
    }
    const Timestamp recordedAt = sampler->now_();
    // A request 100 ms after the last reading gets nothing, while one exactly 250 ms after it is
    // measured.
    if (sampler->lastProcessReadAt_ && recordedAt - *sampler->lastProcessReadAt_ < boundarySpacing) {
      reply(std::nullopt);
      return;
    }
    sampler->lastProcessReadAt_ = recordedAt;
    reply(MemoryTimelineSamplerObservation{recordedAt, sampler->reader_()});
  });
}

void MemoryTimelineSampler::stop() {
  queue_.sync([this] {
    ++configurationGeneration_;
    if (timer_) {
      timer_->tryCancel();
      timer_.reset();
    }
    period_ = Clock::Duration::zero();
  });
  // The buffer is cleared only after the queue has been waited for. An earlier clear could be
  // followed by a timed reading still in progress, which would refill it.
  const std::lock_guard lock(pendingMutex_);
  pendingObservations_.clear();
  deliveryIsScheduled_ = false;
}

MemoryTimelineSampler::TimerState MemoryTimelineSampler::timerState() {
  TimerState state;
  queue_.sync([this, &state] { state = {configurationGeneration_, period_}; });
  return state;
}

}  // namespace quorrel
