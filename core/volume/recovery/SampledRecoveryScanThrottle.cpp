/*
 * Answers each request for a pause from recent load. A request first drops state that has gone
 * stale, then either repeats the current level's delay or takes a sample, compares it with the
 * previous one and feeds the resulting loads to the backoff policy. Callers of one instance share
 * its state under a mutex, so they all move the same level.
 */
#include "core/volume/recovery/SampledRecoveryScanThrottle.h"

#include <algorithm>

namespace quorrel {

namespace sampled_throttle_detail {
namespace {

double pacedSecondsSince(const RecoveryScanResourceCounters& now, const RecoveryScanResourceCounters& previous) {
  return std::max(now.pacedScanCPUSeconds - previous.pacedScanCPUSeconds, 0.0);
}

std::optional<double> processLoad(const RecoveryScanResourceCounters& now,
                                  const std::optional<RecoveryScanResourceCounters>& previous, double elapsedSeconds) {
  // A load needs two readable samples, elapsed time and a counter that did not run backwards;
  // otherwise it is absent, which the policy weighs as no pressure.
  if (!previous || !now.processCPUSeconds || !previous->processCPUSeconds || elapsedSeconds <= 0 ||
      *now.processCPUSeconds < *previous->processCPUSeconds) {
    return std::nullopt;
  }
  // If the process used 1.5 s more, 1.0 s of it paced, over 0.25 s, the load is 0.5 / 0.25 = 2.0.
  const double others = *now.processCPUSeconds - *previous->processCPUSeconds - pacedSecondsSince(now, *previous);
  return std::max(others, 0.0) / elapsedSeconds;
}

std::optional<double> hostLoad(const RecoveryScanResourceCounters& now,
                               const std::optional<RecoveryScanResourceCounters>& previous) {
  if (!previous || !now.hostCPUTicks || !previous->hostCPUTicks) {
    return std::nullopt;
  }
  // Paced seconds become ticks to match the counters: at 100 ticks per second, 0.5 s is 50 ticks.
  return busyFraction(*now.hostCPUTicks, *previous->hostCPUTicks,
                      pacedSecondsSince(now, *previous) * SystemLoadReadings::hostTicksPerSecond());
}

}  // namespace
}  // namespace sampled_throttle_detail

// The clock is held by reference and must outlive the throttle.
SampledRecoveryScanThrottle::SampledRecoveryScanThrottle(Clock::Duration sampleInterval,
                                                         Clock::Duration idleResetInterval, const Clock& clock,
                                                         ResourceReader resourceReader, Sleeper pauseCaller)
    : RecoveryScanThrottle(std::move(pauseCaller)),
      sampleInterval_(std::max(sampleInterval, Clock::Duration::zero())),
      idleResetInterval_(std::max(idleResetInterval, Clock::Duration::zero())),
      clock_(clock),
      resourceReader_(std::move(resourceReader)) {}

std::shared_ptr<SampledRecoveryScanThrottle> SampledRecoveryScanThrottle::shared() {
  static const std::shared_ptr<SampledRecoveryScanThrottle> instance = std::make_shared<SampledRecoveryScanThrottle>(
      std::chrono::milliseconds(250), std::chrono::seconds(5), Clock::system(), &RecoveryScanResourceCounters::current,
      [](Clock::Duration delay, std::stop_token stop) { Clock::system().sleepFor(delay, std::move(stop)); });
  return instance;
}

Clock::Duration SampledRecoveryScanThrottle::nextDelay() {
  // Held during the resource reading too, so the reader must not call back into this object: the
  // mutex is not recursive.
  std::scoped_lock lock(mutex_);
  const Clock::TimePoint now = clock_.now();
  // A long enough silence also clears the level, unlike the shorter gap below, which drops just
  // the load sample.
  if (state_.lastCheckpointAt && now - *state_.lastCheckpointAt >= idleResetInterval_) {
    state_ = State{};
  }
  // After a gap in requests longer than the pause last asked for and a sample interval, the last
  // sample was taken before this recovery asked: loads measured from it would be those of
  // whatever ran meanwhile (a scan that has ended), so they start afresh from a sample taken now.
  if (state_.lastCheckpointAt && now - *state_.lastCheckpointAt > state_.lastDelay + sampleInterval_) {
    state_.forgetLoadSample();
  }
  // Set only after both gap tests, which need the time of the previous request.
  state_.lastCheckpointAt = now;
  if (state_.lastObservationAt && now - *state_.lastObservationAt < sampleInterval_) {
    state_.lastDelay = RecoveryScanBackoffPolicy::delays[static_cast<std::size_t>(state_.policy.level)];
    return state_.lastDelay;
  }
  const RecoveryScanResourceCounters counters = resourceReader_(*pacedWork);
  const double elapsed =
      state_.lastObservationAt ? std::chrono::duration<double>(now - *state_.lastObservationAt).count() : 0.0;
  // Right after a reset there are no earlier counters, so both loads are absent and only heat and
  // low-power mode weigh in this sample.
  const std::optional<double> processCPU = sampled_throttle_detail::processLoad(counters, state_.lastCounters, elapsed);
  const std::optional<double> hostCPU = sampled_throttle_detail::hostLoad(counters, state_.lastCounters);
  // Replaced only now, since the loads above are measured against the previous sample.
  state_.lastObservationAt = now;
  state_.lastCounters = counters;
  state_.lastDelay =
      state_.policy.record(processCPU, hostCPU, counters.thermalPressure, counters.isLowPowerModeEnabled);
  return state_.lastDelay;
}

void SampledRecoveryScanThrottle::pacedScanStarts() {
  std::scoped_lock lock(mutex_);
  // The next request therefore samples at once, even within the sample interval, and the one
  // sampled after it is the first to have loads.
  state_.forgetLoadSample();
}

RecoveryScanBackoffPolicy SampledRecoveryScanThrottle::policy() const {
  std::scoped_lock lock(mutex_);
  return state_.policy;
}

}  // namespace quorrel
