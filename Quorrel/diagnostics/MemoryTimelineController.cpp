/*
 * Runs the sampler while collection is on and gathers its readings into the published snapshot.
 * Periodic readings wait in the sampler until deliverPendingObservations takes them as a batch;
 * boundary readings each arrive through a reply of their own. Both routes post to the main queue
 * before touching the controller and share one sequence counter, so samples are numbered in order
 * of delivery. Switching collection off drops the sampler, which also invalidates replies still on
 * their way.
 */
#include "Quorrel/diagnostics/MemoryTimelineController.h"

#include <utility>

namespace quorrel {

MemoryTimelineController::MemoryTimelineController(Executor& mainQueue, Clock& clock, WallClock now,
                                                   Reader memoryReader,
                                                   MemoryTimelineRecorderConfiguration configuration)
    : mainQueue_(mainQueue),
      clock_(clock),
      now_(std::move(now)),
      memoryReader_(std::move(memoryReader)),
      configuration_(configuration) {}

MemoryTimelineController::~MemoryTimelineController() {
  if (sampler_) {
    sampler_->stop();
  }
}

void MemoryTimelineController::setCollectionEnabled(bool enabled, std::unordered_set<std::string> activeScans) {
  // In an unchanged state activeScans is ignored too; it does not replace the open scans.
  if (enabled == *collectionEnabled) {
    return;
  }
  collectionEnabled.set(enabled);
  scanStartTicks_ = 0;
  scanEndTicks_ = 0;
  if (!enabled) {
    if (sampler_) {
      sampler_->stop();
    }
    sampler_.reset();
    openScans_.clear();
    snapshot.set({});
    nextSequence_ = 0;
    nextSequenceForDeveloperDiagnostics_ = 0;
    return;
  }
  // Set before the sampler is configured, since samplingInterval() depends on it. These scans get
  // no start mark, though closing one later records an end mark.
  openScans_ = std::move(activeScans);
  // The callback only posts. The weak pointer is locked inside the task because self_ keeps a
  // pointer alive, not the controller; the check holds as long as the controller is destroyed on
  // the main queue.
  sampler_ = MemoryTimelineSampler::make(clock_, now_, memoryReader_, [weak = std::weak_ptr(self_), &mainQueue = mainQueue_] {
    mainQueue.post([weak] {
      if (const auto self = weak.lock()) {
        (*self)->deliverPendingObservations();
      }
    });
  });
  sampler_->configure(samplingInterval().count());
  recordBoundarySample(std::nullopt, {});
}

void MemoryTimelineController::recordScanActivity(const std::string& id,
                                                  std::optional<CompletenessScanLifecycle> lifecycle) {
  if (!*collectionEnabled || !sampler_) {
    return;
  }
  const bool wasEmpty = openScans_.empty();
  MemoryTimelineScanTickEdge edge = MemoryTimelineScanTickEdge::start;
  // An empty lifecycle compares unequal to inProgress and so closes the scan.
  if (lifecycle == CompletenessScanLifecycle::inProgress) {
    if (!openScans_.insert(id).second) {
      return;
    }
    ++scanStartTicks_;
  } else {
    if (openScans_.erase(id) == 0) {
      return;
    }
    edge = MemoryTimelineScanTickEdge::end;
    ++scanEndTicks_;
  }
  recordBoundarySample(edge, id);
  // Only the first scan to open or the last to close changes the period. With two open, closing
  // one keeps the 2 s period; closing the other brings back 6 s.
  if (wasEmpty != openScans_.empty()) {
    sampler_->configure(samplingInterval().count());
  }
}

void MemoryTimelineController::recordBoundarySample(std::optional<MemoryTimelineScanTickEdge> edge, std::string id) {
  // The reply names the sampler it asked, so one from an earlier collection period is dropped.
  sampler_->readBoundaryObservation([weak = std::weak_ptr(self_), asked = std::weak_ptr(sampler_), &mainQueue = mainQueue_,
                                     edge, id = std::move(id)](std::optional<MemoryTimelineSamplerObservation> observation) {
    mainQueue.post([weak, asked, edge, id, observation = std::move(observation)] {
      const auto self = weak.lock();
      // The expired() test is needed besides the comparison: after switching off, sampler_ and
      // asked.lock() can both be null and would compare equal, putting a sample into the emptied
      // timeline.
      if (!self || asked.expired() || (*self)->sampler_ != asked.lock()) {
        return;
      }
      MemoryTimelineController& controller = **self;
      // Sample and tick go in under one modify, sample first. The tick is added even without an
      // observation, and is dated when this task runs, not when the scan changed.
      controller.snapshot.modify([&](MemoryTimelineSnapshot& timeline) {
        if (observation) {
          controller.appendSample(*observation, timeline);
        }
        if (edge) {
          timeline.appendScanTick({id, controller.now_(), *edge}, controller.configuration_.retentionWindow);
        }
      });
    });
  });
}

void MemoryTimelineController::appendSample(const MemoryTimelineSamplerObservation& observation,
                                            MemoryTimelineSnapshot& timeline) {
  timeline.appendSample(numberedSample(observation), configuration_.retentionWindow);
}

MemoryTimelineSample MemoryTimelineController::numberedSample(const MemoryTimelineSamplerObservation& observation) {
  ++nextSequence_;  // wraps at 2^64
  MemoryTimelineSample sample{nextSequence_, observation.recordedAt, std::nullopt, std::nullopt};
  // A failed reading still takes a number and yields a sample, with its byte counts left empty.
  if (observation.reading) {
    sample.footprintBytes = observation.reading->footprintBytes;
    sample.totalSystemBytes = observation.reading->totalSystemBytes;
  }
  return sample;
}

void MemoryTimelineController::deliverPendingObservations() {
  if (!*collectionEnabled || !sampler_) {
    return;
  }
  std::vector<MemoryTimelineSample> batch;
  for (const MemoryTimelineSamplerObservation& observation : sampler_->takePendingObservations()) {
    batch.push_back(numberedSample(observation));
  }
  // An empty batch leaves the snapshot alone, so observers are not notified for nothing.
  if (!batch.empty()) {
    snapshot.modify([&](MemoryTimelineSnapshot& timeline) {
      timeline.appendSamples(std::move(batch), configuration_.retentionWindow);
    });
  }
}

std::optional<MemoryTimelineSamplePresentation> MemoryTimelineController::developerDiagnosticsSample() {
  const Timestamp recordedAt = now_();
  const std::optional<MemoryTimelineMemoryReading> reading = memoryReader_();
  // Works with collection off as well. The counter also advances on a failed reading, so the
  // numbers returned can skip.
  ++nextSequenceForDeveloperDiagnostics_;
  if (!reading) {
    return std::nullopt;
  }
  return MemoryTimelineSamplePresentation{nextSequenceForDeveloperDiagnostics_, recordedAt, reading->footprintBytes,
                                          reading->totalSystemBytes};
}

}  // namespace quorrel
