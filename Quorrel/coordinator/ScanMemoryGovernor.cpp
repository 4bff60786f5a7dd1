/*
 * Asks the relief handler to release memory, from a repeating timer that compares use with a
 * threshold and from a monitor that reports pressure levels. Both end in relieve, which starts the
 * cooldown they share. The object must be owned by a shared_ptr before start, because both
 * callbacks reach it through weak_from_this.
 */
#include "Quorrel/coordinator/ScanMemoryGovernor.h"

#include <utility>

namespace quorrel {

std::shared_ptr<ScanMemoryGovernor> ScanMemoryGovernor::make(Clock& clock, Executor& mainQueue, Hooks hooks,
                                                             MemoryPressureMonitor::Reader pressureReader) {
  // std::make_shared could not reach the private constructor.
  return std::shared_ptr<ScanMemoryGovernor>(
      new ScanMemoryGovernor(clock, mainQueue, std::move(hooks), std::move(pressureReader)));
}

ScanMemoryGovernor::ScanMemoryGovernor(Clock& clock, Executor& mainQueue, Hooks hooks,
                                       MemoryPressureMonitor::Reader pressureReader)
    : clock_(clock), mainQueue_(mainQueue), hooks_(std::move(hooks)), pressureReader_(std::move(pressureReader)) {}

ScanMemoryGovernor::~ScanMemoryGovernor() { stop(); }

void ScanMemoryGovernor::start() {
  if (periodicTimer_ || pressureSource_) {
    return;
  }
  scheduleCheck();
  pressureSource_ = std::make_unique<MemoryPressureMonitor>(clock_, pressureReader_);
  pressureSource_->start(mainQueue_, [weak = weak_from_this()](MemoryPressureLevel level) {
    if (const auto governor = weak.lock()) {
      governor->handlePressure(level);
    }
  });
}

void ScanMemoryGovernor::stop() {
  if (periodicTimer_) {
    periodicTimer_->tryCancel();
    periodicTimer_.reset();
  }
  if (pressureSource_) {
    pressureSource_->stop();
    pressureSource_.reset();
  }
}

void ScanMemoryGovernor::scheduleCheck() {
  periodicTimer_ = clock_.scheduleAfter(checkInterval, [weak = weak_from_this(), &mainQueue = mainQueue_] {
    mainQueue.post([weak] {
      const auto governor = weak.lock();
      // A post may already be queued when stop() runs; the empty timer then ends the chain.
      if (governor && governor->periodicTimer_) {
        // Scheduled before the check, so a stop() from within the relief handler cancels the next
        // round too.
        governor->scheduleCheck();
        governor->checkMemory();
      }
    });
  });
}

void ScanMemoryGovernor::checkMemory() {
  const Clock::TimePoint now = clock_.now();
  if (lastCheckAt_ && now - *lastCheckAt_ < checkInterval) {
    return;
  }
  // Noted before the tests below, so a check skipped by the cooldown counts as well.
  lastCheckAt_ = now;
  if (!hooks_.automaticReleaseEnabled() || actedRecently(now)) {
    return;
  }
  const std::optional<ProcessMemorySnapshot> reading = hooks_.memoryReader();
  if (reading && reading->usedBytes >= scanMemoryHighThreshold(reading->totalSystemBytes)) {
    relieve({ScanMemoryReliefTrigger::Kind::highMemory, reading}, now);
  }
}

void ScanMemoryGovernor::handlePressure(MemoryPressureLevel level) {
  if (level == MemoryPressureLevel::normal || !hooks_.automaticReleaseEnabled()) {
    return;
  }
  const Clock::TimePoint now = clock_.now();
  if (level == MemoryPressureLevel::warning) {
    if (!actedRecently(now)) {
      relieve({ScanMemoryReliefTrigger::Kind::memoryPressureWarning, hooks_.memoryReader()}, now);
    }
    return;
  }
  // Critical pressure skips the cooldown but restarts it. After a release at 0 s, a warning at 200
  // s is ignored; a critical release at 200 s holds warnings off until 500 s.
  relieve({ScanMemoryReliefTrigger::Kind::memoryPressureCritical, hooks_.memoryReader()}, now);
}

bool ScanMemoryGovernor::actedRecently(Clock::TimePoint now) const {
  return lastActionAt_ && now - *lastActionAt_ < actionCooldown;
}

void ScanMemoryGovernor::relieve(const ScanMemoryReliefTrigger& trigger, Clock::TimePoint now) {
  // When nothing was released no cooldown starts, and the next check may try again.
  if (hooks_.reliefHandler(trigger)) {
    lastActionAt_ = now;
  }
}

}  // namespace quorrel
