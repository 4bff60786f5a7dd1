/*
 * Holds the changing state of a live watch: its event source, the work waiting for that source to
 * start, recent handler timings and one awaited probe. Attaching or detaching a source advances a
 * generation number, and a start report with an older number is ignored. Timings are pruned to a
 * sliding window both when recorded and when summarised.
 */
#include "core/volume/actor/VolumeLiveWatch.h"

#include <algorithm>

namespace quorrel {
namespace {

double liveWatchSeconds(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

VolumeLiveWatch::~VolumeLiveWatch() { cancelProbe(); }

std::uint64_t VolumeLiveWatch::attachSource(std::shared_ptr<FSEventSource> source) {
  source_ = std::move(source);
  return ++consumerGeneration_;
}

std::shared_ptr<FSEventSource> VolumeLiveWatch::detachSource() {
  // Advanced before the call below, which thus passes the generation check and releases held work
  // although no source remains.
  consumerGeneration_ += 1;
  std::shared_ptr<FSEventSource> detached = std::exchange(source_, nullptr);
  sourceStarted(consumerGeneration_);
  return detached;
}

void VolumeLiveWatch::sourceStarted(std::uint64_t generation) {
  if (generation != consumerGeneration_) {
    return;
  }
  sourceStarting_ = false;
  // The list is emptied and the flag cleared first, so work that calls whenSourceStarted again
  // runs at once rather than growing the list being walked.
  for (Task& work : std::exchange(awaitingSourceStart_, {})) {
    work();
  }
}

void VolumeLiveWatch::whenSourceStarted(Task work) {
  if (sourceStarting_) {
    awaitingSourceStart_.push_back(std::move(work));
  } else {
    work();
  }
}

std::optional<std::uint64_t> VolumeLiveWatch::takeStartEventID() {
  // Handed out once; later calls fall back to the first scan's ID, which stays.
  if (deferredSinceEventID_) {
    return std::exchange(deferredSinceEventID_, std::nullopt);
  }
  return firstScanStartEventID_;
}

void VolumeLiveWatch::restartTelemetry(Clock::TimePoint now, bool forgetsSamples) {
  telemetryStartedAt_ = now;
  if (forgetsSamples) {
    samples_.clear();
  }
}

void VolumeLiveWatch::recordWork(Clock::TimePoint now, Clock::Duration duration, std::int64_t eventsReceived,
                                 std::int64_t changedPathsApplied) {
  samples_.push_back({now, duration, eventsReceived, changedPathsApplied});
  pruneSamples(now);
}

void VolumeLiveWatch::pruneSamples(Clock::TimePoint now) {
  const Clock::TimePoint cutOff = now - telemetryWindow;
  std::erase_if(samples_, [&](const WorkSample& sample) { return sample.finishedAt < cutOff; });
}

std::optional<WatchPerformanceSnapshot> VolumeLiveWatch::performanceSnapshot(Clock::TimePoint now) {
  if (!telemetryStartedAt_) {
    return std::nullopt;
  }
  pruneSamples(now);
  WatchPerformanceSnapshot snapshot;
  Clock::Duration work{};
  for (const WorkSample& sample : samples_) {
    work += sample.duration;
    snapshot.eventsReceived += sample.eventsReceived;
    snapshot.changedPathsApplied += sample.changedPathsApplied;
  }
  snapshot.batchesReceived = static_cast<std::int64_t>(samples_.size());
  snapshot.handlerWorkSeconds = liveWatchSeconds(work);
  // At least one second, so 0.1 s of work in a watch 0.2 s old reads as 10 percent, not 50.
  snapshot.windowSeconds = std::max(
      1.0, std::min(liveWatchSeconds(telemetryWindow), liveWatchSeconds(now - *telemetryStartedAt_)));
  // Capped because a sample counts its whole duration even when it began before the window.
  snapshot.handlerUtilizationPercent = std::min(100.0, snapshot.handlerWorkSeconds / snapshot.windowSeconds * 100);
  return snapshot;
}

void VolumeLiveWatch::awaitProbe(std::uint64_t number) {
  // Must come first, as it also clears awaitedProbe_.
  cancelProbe();
  awaitedProbe_ = number;
}

void VolumeLiveWatch::startProbeTimeout(DelayedTask timeout) {
  if (probeTimeout_) {
    (void)probeTimeout_->tryCancel();
  }
  probeTimeout_ = std::move(timeout);
}

bool VolumeLiveWatch::observeProbe() {
  if (!awaitedProbe_) {
    return false;
  }
  cancelProbe();
  return true;
}

bool VolumeLiveWatch::takeTimedOutProbe(std::uint64_t number) {
  // An empty awaitedProbe_ equals no number, so a timeout that still fires after cancelProbe is
  // turned away here.
  if (awaitedProbe_ != number) {
    return false;  // it succeeded or a newer probe replaced it
  }
  awaitedProbe_.reset();
  probeTimeout_.reset();
  return true;
}

void VolumeLiveWatch::cancelProbe() {
  if (probeTimeout_) {
    (void)probeTimeout_->tryCancel();
    probeTimeout_.reset();
  }
  awaitedProbe_.reset();
}

}  // namespace quorrel
