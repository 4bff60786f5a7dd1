#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "core/volume/records/FSDelta.h"
#include "core/volume/watch/FSEventSource.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// What a watching volume holds of its live watch: the file-event source and the generation of
// its consumer (a consumer of an older generation stops), the event id a deferred or first watch
// starts from, the handler's work over the last minute, and the liveness probe, one local write
// whose event must arrive in time or the watch is taken for dead. Kept apart so that stopping the
// watch, for whatever reason, ends all of it in one place.
//
// Confined to the volume actor's queue; the actor runs the consumer and applies the batches.
class VolumeLiveWatch {
 public:
  // Probe items are named with this prefix, then "-" and a random id; they never reach the index.
  static constexpr std::string_view probeItemPrefix = ".quorrel-probe";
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

  // The liveness probe.
  bool isProbePath(std::string_view path) const;
  void noteProbeDirectory(std::string path) { probeDirectoryPath_ = std::move(path); }
  void armProbe(std::string itemPath, DelayedTask timeout);
  bool hasArmedProbe() const noexcept { return probePath_.has_value(); }
  // True when the batch holds the armed probe's event, which disarms it.
  bool observeProbe(const std::vector<FSDelta>& deltas);
  // The probe's timeout fired: true when that probe is still armed, which it no longer is.
  bool takeTimedOutProbe(const std::string& itemPath);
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
  std::optional<std::uint64_t> firstScanStartEventID_;
  std::optional<std::uint64_t> deferredSinceEventID_;

  std::vector<WorkSample> samples_;
  std::optional<Clock::TimePoint> telemetryStartedAt_;

  std::optional<std::string> probeDirectoryPath_;  // a folder the probe had to create
  std::optional<std::string> probePath_;           // the armed probe, whose event is awaited
  std::optional<DelayedTask> probeTimeout_;
};

}  // namespace quorrel
