#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "Quorrel/diagnostics/MemoryTimelineRecords.h"
#include "Quorrel/diagnostics/MemoryTimelineSampler.h"
#include "core/coverage/CompletenessScanLifecycle.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/observation/Published.h"

namespace quorrel {

// The one owner of the memory timeline: while collection is on, numbered footprint samples and
// scan start and end ticks of the retention window, fed by a sampler that reads every 2 seconds
// while a scan is open and every 6 seconds otherwise, plus a boundary reading when collection
// starts and at every scan start or end. Off, nothing is sampled and the timeline is empty.
// Main queue only; readings come back to it as posted tasks, so it never waits for a reading.
// Scans are named by the text of a timeline UUID.
class MemoryTimelineController {
 public:
  using Reader = MemoryTimelineSampler::Reader;
  using WallClock = MemoryTimelineSampler::WallClock;

  // `clock` times the sampler, `now` dates the samples.
  MemoryTimelineController(Executor& mainQueue, Clock& clock, WallClock now, Reader memoryReader,
                           MemoryTimelineRecorderConfiguration configuration = {});
  ~MemoryTimelineController();
  MemoryTimelineController(const MemoryTimelineController&) = delete;
  MemoryTimelineController& operator=(const MemoryTimelineController&) = delete;

  ObjectWillChange objectWillChange;
  // Empty whenever collection is off.
  Published<MemoryTimelineSnapshot> snapshot{objectWillChange, {}};
  Published<bool> collectionEnabled{objectWillChange, false};

  bool isCollectionEnabled() const { return *collectionEnabled; }
  const MemoryTimelineRecorderConfiguration& configuration() const { return configuration_; }
  const std::unordered_set<std::string>& openScans() const { return openScans_; }
  // Start and end marks recorded since collection last switched on; a mark's tick joins the
  // snapshot once its boundary reading came back.
  std::int64_t scanStartTicks() const { return scanStartTicks_; }
  std::int64_t scanEndTicks() const { return scanEndTicks_; }
  // The configured period for the open scans: active while any is open, else the tail's.
  MemoryTimelineRecorderConfiguration::Seconds samplingInterval() const {
    return openScans_.empty() ? configuration_.tailSamplingInterval : configuration_.activeSamplingInterval;
  }

  // Nothing when collection already is in that state. On: the given scans are the open ones, and
  // a first sample is read at once. Off: forgets the open scans, every mark and the timeline.
  void setCollectionEnabled(bool enabled, std::unordered_set<std::string> activeScans);
  // While collecting: in progress opens the scan (a start mark when it was not open), any other
  // lifecycle or none closes it (an end mark when it was open). A mark takes a boundary sample,
  // then its tick.
  void recordScanActivity(const std::string& id, std::optional<CompletenessScanLifecycle> lifecycle);
  // One reading now on the calling thread, for the command line's developer diagnostics, numbered
  // on a counter of its own; nothing when the reading fails. It never enters the timeline.
  std::optional<MemoryTimelineSamplePresentation> developerDiagnosticsSample();

  // Collects the sampler's waiting readings; the sampler asks for it through a posted task.
  void deliverPendingObservations();

 private:
  // Takes a boundary reading; `tick`, when given, follows its sample into the timeline.
  void recordBoundarySample(std::optional<MemoryTimelineScanTickEdge> edge, std::string id);
  void appendSample(const MemoryTimelineSamplerObservation& observation, MemoryTimelineSnapshot& timeline);
  MemoryTimelineSample numberedSample(const MemoryTimelineSamplerObservation& observation);

  Executor& mainQueue_;
  Clock& clock_;
  const WallClock now_;
  const Reader memoryReader_;
  const MemoryTimelineRecorderConfiguration configuration_;
  std::unordered_set<std::string> openScans_;
  std::shared_ptr<MemoryTimelineSampler> sampler_;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t nextSequenceForDeveloperDiagnostics_ = 0;
  std::int64_t scanStartTicks_ = 0;
  std::int64_t scanEndTicks_ = 0;
  // Posted tasks hold this weakly, so one that runs after the controller is gone does nothing.
  std::shared_ptr<MemoryTimelineController*> self_ = std::make_shared<MemoryTimelineController*>(this);
};

}  // namespace quorrel
