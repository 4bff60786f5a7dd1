#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "core/volume/watch/FSEventSource.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// What a watching volume holds of its live watch: the file-event source and the generation of
// its consumer (a consumer of an older generation stops), the event id a deferred or first watch
// starts from, the handler's work over the last minute, and the liveness probe, one event
// provoked on the stream that must arrive in time or the watch is taken for dead. Kept apart so
// that stopping the watch, for whatever reason, ends all of it in one place.
//
// Confined to the volume actor's queue; the actor runs the consumer and applies the batches.
class VolumeLiveWatch {
 public:
  static constexpr Clock::Duration telemetryWindow = std::chrono::seconds(60);

  VolumeLiveWatch() = default;
  VolumeLiveWatch(const VolumeLiveWatch&) = delete;
  VolumeLiveWatch& operator=(const VolumeLiveWatch&) = delete;
  ~VolumeLiveWatch();

  // The event source. Attaching one starts a new consumer generation, detaching ends it.
  const std::shared_ptr<FSEventSource>& source() const noexcept { return source_; }
  std::uint64_t attachSource(std::shared_ptr<FSEventSource> source);
  std::shared_ptr<FSEventSource> detachSource();
  bool isCurrentConsumer(std::uint64_t generation) const noexcept { return generation == consumerGeneration_; }

  // A source that watches folders as a scan lists them takes folders only once it started: work
  // that lists folders waits until then (`whenSourceStarted`). Work left waiting runs when the
  // source started or failed to, or is detached.
  void beginSourceStart() { sourceStarting_ = true; }
  void sourceStarted(std::uint64_t generation);
  void whenSourceStarted(Task work);

  // Where the watch of the first scan starts, and a watch turned on while the scan had no tree
  // yet, which starts with the scan's tree.
  void setFirstScanStartEventID(std::uint64_t eventID) { firstScanStartEventID_ = eventID; }
  void deferUntilScanTree(std::uint64_t sinceEventID) { deferredSinceEventID_ = sinceEventID; }
  bool isDeferred() const noexcept { return deferredSinceEventID_.has_value(); }
  void cancelDeferral() { deferredSinceEventID_.reset(); }
  // The event id the source starts from once the scan has its tree; ends a deferral.
  std::optional<std::uint64_t> takeStartEventID();

  // The handler's work, sampled per batch; figures cover the last minute.
  void restartTelemetry(Clock::TimePoint now, bool forgetsSamples);
  void recordWork(Clock::TimePoint now, Clock::Duration duration, std::int64_t eventsReceived,
                  std::int64_t changedPathsApplied);
  std::optional<WatchPerformanceSnapshot> performanceSnapshot(Clock::TimePoint now);

  // The liveness probe: probe `number` awaits its event from before it is provoked, so that an
  // event quicker than the provoking call's answer still counts; its timeout starts once the
  // event was provoked. A newer probe replaces an older one.
  void awaitProbe(std::uint64_t number);
  bool awaitsProbe(std::uint64_t number) const noexcept { return awaitedProbe_ == number; }
  void startProbeTimeout(DelayedTask timeout);
  // A batch carried a probe's event: true when a probe awaited it, which it no longer does.
  bool observeProbe();
  // A probe's timeout fired: true when that probe still awaits its event, which it no longer does.
  bool takeTimedOutProbe(std::uint64_t number);
  void cancelProbe();

 private:
  struct WorkSample {
    Clock::TimePoint finishedAt;
    Clock::Duration duration{};
    std::int64_t eventsReceived = 0;
    std::int64_t changedPathsApplied = 0;
  };
  void pruneSamples(Clock::TimePoint now);

  std::shared_ptr<FSEventSource> source_;
  std::uint64_t consumerGeneration_ = 0;
  bool sourceStarting_ = false;
  std::vector<Task> awaitingSourceStart_;
  std::optional<std::uint64_t> firstScanStartEventID_;
  std::optional<std::uint64_t> deferredSinceEventID_;

  std::vector<WorkSample> samples_;
  std::optional<Clock::TimePoint> telemetryStartedAt_;

  std::optional<std::uint64_t> awaitedProbe_;
  std::optional<DelayedTask> probeTimeout_;
};

}  // namespace quorrel
