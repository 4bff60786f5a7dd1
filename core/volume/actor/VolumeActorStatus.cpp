/*
 * Derives the status that observers see from the actor's run state, its recovery queues and its
 * publication counters, and answers lookups that are pinned to a published version. One activity
 * is chosen first, the scan status is built around it, and both the presentation snapshot and the
 * delivery to the sink use that same status. A delivery either goes out at once or waits for a
 * flush that statusDelivery_ calls for later; the flush returns to the actor's queue and carries a
 * generation, so that an outdated one can be refused.
 */
#include <algorithm>
#include <chrono>

#include "core/coverage/CompletenessAssessmentError.h"
#include "core/coverage/CompletenessRootIdentity.h"
#include "core/volume/actor/VolumeActor.h"

namespace quorrel {
namespace {

VolumeScanState scanStateOf(VolumeActor::ScanRunState state) {
  switch (state) {
    case VolumeActor::ScanRunState::idle: return VolumeScanState::idle;
    case VolumeActor::ScanRunState::scanning: return VolumeScanState::scanning;
    case VolumeActor::ScanRunState::abortedPartial: return VolumeScanState::aborted;
    case VolumeActor::ScanRunState::complete: return VolumeScanState::complete;
  }
  // Reached only by a value outside the four cases above.
  return VolumeScanState::idle;
}

}  // namespace

// The order of the checks is the priority, since several can hold at once. With scanRunState_ at
// scanning while a full recovery completes the initial scan, the answer is fullRecovery, not
// initial.
std::optional<VolumeScanActivity> VolumeActor::currentScanActivity() const {
  if (fullRecovery_.completesInitialScan() || fullRecoveryRequests_.isScanning()) {
    return VolumeScanActivity::fullRecovery;
  }
  if (targetedRescanQueue_.isRescanning()) {
    return VolumeScanActivity::targetedRecovery;
  }
  // Has to come before the plain scanning check, which is also true here and would report the
  // access check as an initial scan.
  if (accessPreflightGeneration_ && scanRunState_ == ScanRunState::scanning) {
    return VolumeScanActivity::accessCheck;
  }
  if (scanRunState_ == ScanRunState::scanning) {
    return VolumeScanActivity::initial;
  }
  return std::nullopt;
}

VolumeActorScanStatus VolumeActor::scanStatusOnQueue() const {
  const std::optional<VolumeScanActivity> activity = currentScanActivity();
  // While an abort is still converging, both states read scanning whatever scanRunState_ holds.
  // Otherwise this one ignores recoveries: a full recovery on a complete volume gives scanState
  // scanning and initialScanState complete.
  const VolumeScanState initialScanState =
      abortConvergencePending_ ? VolumeScanState::scanning : scanStateOf(scanRunState_);
  const VolumeScanState scanState = abortConvergencePending_ || activity ? VolumeScanState::scanning : initialScanState;
  const std::optional<VolumeScanActivity> reportedActivity =
      abortConvergencePending_ ? std::optional(VolumeScanActivity::initial) : activity;
  std::vector<WatchRecoveryTrigger> runningTriggers;
  std::optional<ScanProgress> progress;
  if (activity == VolumeScanActivity::fullRecovery) {
    runningTriggers = fullRecoveryRequests_.runningTriggers();
  }
  // Chosen by the real activity, not the reported one: a converging abort with no activity is
  // reported as initial but carries no progress. An access check has none either.
  if (activity == VolumeScanActivity::initial) {
    progress = initialScan_.progress();
  } else if (activity == VolumeScanActivity::fullRecovery) {
    progress = fullRecoveryRequests_.progress();
  } else if (activity == VolumeScanActivity::targetedRecovery) {
    progress = targetedRescanQueue_.progress();
  }
  VolumeActorScanStatus status = VolumeActorScanStatus::make(
      configuration_.rootPath, tier_, scanState, initialScanState, reportedActivity, std::move(runningTriggers),
      fullRecoveryRequests_.lastTriggers(), degradationReason_, publication_.lastPublishedVersion(),
      std::move(progress), coverage_.current());
  status.liveUpdatesPaused = liveUpdatesPaused_;
  return status;
}

VolumeStatusPresentationSnapshot VolumeActor::statusPresentationSnapshotOnQueue() const {
  VolumePipelineDiagnostics diagnostics = VolumePipelineDiagnostics::make(
      scanBufferDiagnosticsStore_.diagnostics(clock_.now()), streams_->presentationRevision(),
      streams_->presentationSubscriberCount(), streams_->presentationNotificationDropCount());
  return VolumeStatusPresentationSnapshot::make(
      streams_->presentationRevision(), streams_->statusPresentationRevision(),
      streams_->lifecyclePresentationRevision(), scanGeneration_, publication_.lastPublishedVersion(), scanStatusOnQueue(),
      !isShuttingDown_, streams_->unavailableReason(), std::move(diagnostics));
}

std::optional<FilesystemMetadataLookup> VolumeActor::publishedNodeOnQueue(std::string_view path,
                                                                           std::uint64_t version) {
  // The lookup reads the current index, so the version has to be both the last published and the
  // index's own. With 7 published and the index already at 8, a request for 7 is refused.
  if (initialScan_.builder() || version != publication_.lastPublishedVersion() ||
      version != publication_.indexVersion()) {
    return std::nullopt;
  }
  const FilesystemMetadataCoverage coverage = index_.metadataSnapshot().coverage;
  return FilesystemMetadataLookup{publication_.lastPublishedVersion(), index_.metadata(path), coverage};
}

std::optional<VolumeCompletenessBindingEvidence> VolumeActor::completenessBindingEvidenceOnQueue(
    std::uint64_t version) const {
  // Version 0 is refused even when it equals the last published one. A negative generation has to
  // be stopped here, because the cast below would turn -1 into the largest 64-bit value.
  if (version == 0 || version != publication_.lastPublishedVersion() || scanGeneration_ < 0) {
    return std::nullopt;
  }
  auto identity = CompletenessRootIdentity::make(publishedFilesystemRootIdentity_->rawValue());
  if (!identity) {
    return std::nullopt;
  }
  return VolumeCompletenessBindingEvidence{*identity, static_cast<std::uint64_t>(scanGeneration_), version};
}

void VolumeActor::setScanStatusSinkOnQueue(std::function<void(const VolumeActorScanStatus&)> sink) {
  statusDelivery_.setSink(std::move(sink), streams_->presentationSubscriberCount() > 0);
}

void VolumeActor::scheduleScanStatusDelivery(bool force) {
  // Holds the queue but only a weak reference to the actor, so a waiting flush does not prolong
  // the actor's life.
  auto flushWhenDue = [weakActor = weak_from_this(), queue = queue_](std::uint64_t flushGeneration) {
    queue->post([weakActor, flushGeneration] {
      if (auto actor = weakActor.lock()) {
        actor->deliverScanStatus(flushGeneration);
      }
    });
  };
  if (statusDelivery_.requestDelivery(force, streams_->presentationSubscriberCount() > 0, flushWhenDue)) {
    deliverScanStatusNow();
  }
}

void VolumeActor::deliverScanStatus(std::uint64_t flushGeneration) {
  // Shutdown is tested first, so a flush arriving after it is not even taken.
  if (!isShuttingDown_ && statusDelivery_.takeDueFlush(flushGeneration)) {
    deliverScanStatusNow();
  }
}

void VolumeActor::deliverScanStatusNow() {
  streams_->recordScanStatusDelivery();
  if (const VolumeStatusDelivery::Sink& sink = statusDelivery_.sink()) {
    // The status is built at delivery, so a delayed flush shows the state of that moment, not of
    // the request.
    sink(scanStatusOnQueue());
  }
}

void VolumeActor::cancelPendingStatusFlush() { statusDelivery_.cancelPending(); }

}  // namespace quorrel
