#include <chrono>

#include "core/volume/actor/TaskCompletionDeadline.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorScanTask.h"

namespace quorrel {
namespace {

constexpr Clock::Duration abortConvergenceDeadline = std::chrono::seconds(5);

}  // namespace

void VolumeActor::performScanAbort(std::optional<std::string> reason, bool degradesCompletedScan, AbortReply reply) {
  if (abortConvergencePending_) {
    reply(ScanAbortOutcome::timedOut);
    return;
  }
  const ScanRunState previous = scanRunState_;
  const bool wasScanning = previous == ScanRunState::scanning;
  if (!wasScanning && !(previous == ScanRunState::complete && degradesCompletedScan)) {
    reply(ScanAbortOutcome::notActive);
    return;
  }
  scanGeneration_ += 1;
  const std::int64_t generation = scanGeneration_;
  scanRunState_ = ScanRunState::abortedPartial;
  abortConvergencePending_ = wasScanning;
  if (wasScanning) {
    coverage_.abortInitialScan(reason, initialScan_.progress(), index_.metadataCoverage(),
                               publication_.lastPublishedVersion());
  } else if (reason) {
    degradationReason_ = reason;
  }
  initialScan_.resetProgress();
  std::shared_ptr<ScanTask> cancelled = std::move(scanTask_);
  if (cancelled) {
    cancelled->stop.request_stop();
  }
  // The aborted tree stays as it is: nothing of the watch may change it or degrade it later.
  targetedRescans_.cancelTargetedRescanLoop();
  cancelFullRecovery();
  livenessProbe_.setProbeAfterScan(false);
  livenessProbe_.cancelLivenessProbe();
  clearRecoveryQueues();
  (void)publishIfNeeded(true);
  initialScan_.drop();
  if (std::shared_ptr<FSEventSource> source = watch_.detachSource()) {
    source->stop();
  }
  if (cancelled && wasScanning) {
    awaitAbortConvergence(std::move(cancelled), generation, std::move(reason), std::move(reply));
    return;
  }
  finishAbortConvergence(generation, reason);
  reply(ScanAbortOutcome::aborted);
}

void VolumeActor::awaitAbortConvergence(std::shared_ptr<ScanTask> task, std::int64_t generation,
                                        std::optional<std::string> reason, AbortReply reply) {
  auto lateCompletion = [weakActor = weak_from_this(), queue = queue_, generation, reason] {
    queue->post([weakActor, generation, reason] {
      if (auto actor = weakActor.lock()) {
        actor->finishAbortConvergence(generation, reason);
      }
    });
  };
  auto resume = [weakActor = weak_from_this(), queue = queue_, generation, reason,
                 reply = std::move(reply)](bool finishedInTime) mutable {
    queue->post([weakActor, generation, reason = std::move(reason), reply = std::move(reply), finishedInTime]() mutable {
      auto actor = weakActor.lock();
      if (!actor || actor->isShuttingDown_) {
        reply(ScanAbortOutcome::notActive);
        return;
      }
      if (finishedInTime) {
        actor->finishAbortConvergence(generation, reason);
        reply(ScanAbortOutcome::aborted);
        return;
      }
      if (generation == actor->scanGeneration_ && actor->abortConvergencePending_) {
        actor->degradationReason_ = std::string(cancellationStillPendingReason);
        actor->scheduleScanStatusDelivery(true);
        reply(ScanAbortOutcome::timedOut);
        return;
      }
      reply(ScanAbortOutcome::aborted);
    });
  };
  TaskCompletionDeadline::wait(task->completion, abortConvergenceDeadline, clock_, std::move(lateCompletion), std::move(resume));
}

void VolumeActor::finishAbortConvergence(std::int64_t generation, const std::optional<std::string>& reason) {
  if (isShuttingDown_ || generation != scanGeneration_) {
    return;
  }
  abortConvergencePending_ = false;
  degradationReason_ = reason;
  closeActiveDiagnostics(ScanEventBufferDiagnosticState::cancelled);
  broadcast(IndexUpdate::Kind::scanAborted, reason);
  scheduleScanStatusDelivery(true);
}

void VolumeActor::closeActiveDiagnostics(ScanEventBufferDiagnosticState state) {
  if (activeDiagnosticsIdentifier_) {
    scanBufferDiagnosticsStore_.finish(std::exchange(activeDiagnosticsIdentifier_, std::nullopt), state);
  }
}

void VolumeActor::abortIfRootDisappeared(std::move_only_function<void()> done) {
  const std::int64_t generation = scanGeneration_;
  probeRootMetadata(std::nullopt, {},
                    [weakActor = weak_from_this(), generation,
                     done = std::move(done)](ScanIOResult<VolumeRootMetadataProbeResult> probe) mutable {
                      auto actor = weakActor.lock();
                      const bool applies = actor && !actor->isShuttingDown_ &&
                                           actor->scanGeneration_ == generation && probe.hasValue() &&
                                           !probe.value().statBuffer;
                      if (!applies) {
                        done();
                        return;
                      }
                      actor->performScanAbort(std::string(rootDisappearedReason), true,
                                              [done = std::move(done)](ScanAbortOutcome) mutable { done(); });
                    });
}

}  // namespace quorrel
