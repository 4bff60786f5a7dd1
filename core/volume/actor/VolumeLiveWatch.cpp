#include "core/volume/actor/VolumeLiveWatch.h"

#include <algorithm>

namespace quorrel {
namespace {

double liveWatchSeconds(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

std::string_view liveWatchLastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

VolumeLiveWatch::~VolumeLiveWatch() { cancelProbe(); }

std::uint64_t VolumeLiveWatch::attachSource(std::shared_ptr<FSEventSource> source) {
  source_ = std::move(source);
  return ++consumerGeneration_;
}

std::shared_ptr<FSEventSource> VolumeLiveWatch::detachSource() {
  consumerGeneration_ += 1;
  return std::exchange(source_, nullptr);
}

std::optional<std::uint64_t> VolumeLiveWatch::takeStartEventID() {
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
  snapshot.windowSeconds = std::max(
      1.0, std::min(liveWatchSeconds(telemetryWindow), liveWatchSeconds(now - *telemetryStartedAt_)));
  snapshot.handlerUtilizationPercent = std::min(100.0, snapshot.handlerWorkSeconds / snapshot.windowSeconds * 100);
  return snapshot;
}

bool VolumeLiveWatch::isProbePath(std::string_view path) const {
  return liveWatchLastComponent(path).starts_with(probeItemPrefix) || path == probeDirectoryPath_;
}

void VolumeLiveWatch::armProbe(std::string itemPath, DelayedTask timeout) {
  cancelProbe();
  probePath_ = std::move(itemPath);
  probeTimeout_ = std::move(timeout);
}

bool VolumeLiveWatch::observeProbe(const std::vector<FSDelta>& deltas) {
  if (!probePath_) {
    return false;
  }
  const bool seen = std::ranges::any_of(deltas, [](const FSDelta& delta) {
    const std::string_view name = liveWatchLastComponent(delta.path);
    return name.starts_with(probeItemPrefix) && name.substr(probeItemPrefix.size()).starts_with('-');
  });
  if (seen) {
    cancelProbe();
  }
  return seen;
}

bool VolumeLiveWatch::takeTimedOutProbe(const std::string& itemPath) {
  if (probePath_ != itemPath) {
    return false;  // it succeeded or a newer probe replaced it
  }
  probePath_.reset();
  probeTimeout_.reset();
  return true;
}

void VolumeLiveWatch::cancelProbe() {
  if (probeTimeout_) {
    (void)probeTimeout_->tryCancel();
    probeTimeout_.reset();
  }
  probePath_.reset();
}

}  // namespace quorrel
