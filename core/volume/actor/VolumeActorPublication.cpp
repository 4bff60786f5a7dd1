#include "core/volume/actor/ScanBuilderPublication.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorScanTask.h"

namespace quorrel {

void VolumeActor::recordIndexMutation() {
  if (!scanBuilder_) {
    publishedScanDataGeneration_.reset();
  }
  indexVersion_ += 1;
  publishIfDue();
}

void VolumeActor::publishIfDue() {
  mutationsSinceLastPublish_ += 1;
  const PublishPolicy& policy = configuration_.publishPolicy;
  const int threshold = scanBuilder_ ? policy.scanBatchSize : policy.batchSize;
  if (mutationsSinceLastPublish_ < threshold) {
    return;
  }
  if (scanBuilder_ && scanPublishCadenceOverride_ && nextAdaptiveScanPublishAt_ &&
      clock_.now() < *nextAdaptiveScanPublishAt_) {
    return;
  }
  const bool hadBuilder = scanBuilder_ != nullptr;
  broadcastScanBatchIfPublished(publishIfNeeded(false), hadBuilder);
}

void VolumeActor::broadcastScanBatchIfPublished(bool published, bool hadBuilder) {
  if (published && hadBuilder && !isShuttingDown_) {
    broadcast(IndexUpdate::Kind::scanBatch, std::nullopt);
  }
}

bool VolumeActor::publishIfNeeded(bool force) {
  if (initialScanRootIdentityHandshakePending_) {
    return false;
  }
  const bool advanced = lastPublishedVersion_ < indexVersion_;
  if (!advanced && !(force && scanBuilder_)) {
    return false;
  }
  if (!scanBuilder_) {
    storePublishedRoot(true);
    lastPublishedVersion_ = indexVersion_;
  } else {
    const std::int64_t generation = scanBuilderGeneration_.value_or(scanGeneration_);
    const Clock::TimePoint started = clock_.now();
    ScanBuilder::FinalizedTree converted = ScanBuilderPublication::convert(*scanBuilder_, force);
    index_.replaceTree(std::move(converted.root), std::move(converted.metadataStore));
    const Clock::TimePoint finished = clock_.now();
    recordPublicationCost(finished - started, finished);
    storePublishedRoot(advanced);
    publishedScanDataGeneration_ = PublishedScanDataGeneration{generation, scanBuilder_->logicalStructureCounts()};
    if (advanced) {
      lastPublishedVersion_ = indexVersion_;
    }
    if (force) {
      // A finalised builder can be neither snapshotted nor finalised again.
      scanBuilder_.reset();
    }
  }
  coverage_.refreshForPublication(scanBuilder_ ? scanBuilder_->metadataStore().coverage() : index_.metadataCoverage(),
                                  lastPublishedVersion_);
  mutationsSinceLastPublish_ = 0;
  return true;
}

void VolumeActor::storePublishedRoot(bool useIndexVersion) {
  publishedFilesystemRootIdentity_ = filesystemMetadataContext_.rootIdentity;
  const std::uint64_t version = useIndexVersion ? indexVersion_ : lastPublishedVersion_;
  const std::int64_t generation = scanBuilderGeneration_.value_or(publishedRootSlot_.scanGeneration());
  publishedRootSlot_.store(index_.root(), version, generation);
}

void VolumeActor::recordPublicationCost(Clock::Duration cost, Clock::TimePoint finishedAt) {
  lastScanPublicationConversionDuration_ = cost;
  lastScanPublicationFinishedAt_ = finishedAt;
  if (!scanPublishCadenceOverride_) {
    return;
  }
  const Clock::Duration delay =
      ScanPublishCadence::publicationDelay(cost, scanPublishCadenceOverride_->publicationOverheadFraction);
  scanPublishCostBackoff_ = delay;
  nextAdaptiveScanPublishAt_ = finishedAt + std::max(scanPublishCadenceOverride_->interval, delay);
}

void VolumeActor::resetPublicationCadenceState() {
  scanPublishCostBackoff_ = Clock::Duration::zero();
  nextAdaptiveScanPublishAt_.reset();
  lastScanPublicationConversionDuration_.reset();
  lastScanPublicationFinishedAt_.reset();
}

void VolumeActor::setScanPublishCadenceOnQueue(std::optional<ScanPublishCadence> cadence) {
  if (cadence == scanPublishCadenceOverride_) {
    return;
  }
  if (!cadence) {
    scanPublishCadenceOverride_.reset();
    resetPublicationCadenceState();
  } else {
    scanPublishCadenceOverride_ = cadence;
    if (!lastScanPublicationConversionDuration_) {
      scanPublishCostBackoff_ = Clock::Duration::zero();
      nextAdaptiveScanPublishAt_.reset();
    } else if (lastScanPublicationFinishedAt_) {
      recordPublicationCost(*lastScanPublicationConversionDuration_, *lastScanPublicationFinishedAt_);
    }
  }
  if (hasStarted_ && !isShuttingDown_) {
    cancelPublishTask();
    startPublishTask();
  }
}

void VolumeActor::startPublishTask() {
  if (isShuttingDown_) {
    return;
  }
  const PublishPolicy& policy = configuration_.publishPolicy;
  Clock::Duration period = policy.interval;
  if (scanBuilder_) {
    period = scanPublishCadenceOverride_ ? std::max(scanPublishCadenceOverride_->interval, scanPublishCostBackoff_)
                                         : policy.scanInterval;
  }
  const std::uint64_t loopGeneration = publishLoopGeneration_;
  publishTimer_ = clock_.scheduleAfter(period, [weakActor = weak_from_this(), queue = queue_, loopGeneration] {
    queue->post([weakActor, loopGeneration] {
      if (auto actor = weakActor.lock()) {
        actor->publishTick(loopGeneration);
      }
    });
  });
}

void VolumeActor::cancelPublishTask() {
  publishLoopGeneration_ += 1;
  if (publishTimer_) {
    publishTimer_->tryCancel();
    publishTimer_.reset();
  }
}

void VolumeActor::publishTick(std::uint64_t loopGeneration) {
  if (loopGeneration != publishLoopGeneration_ || isShuttingDown_) {
    return;
  }
  if (mutationsSinceLastPublish_ > 0) {
    const bool hadBuilder = scanBuilder_ != nullptr;
    broadcastScanBatchIfPublished(publishIfNeeded(false), hadBuilder);
  }
  startPublishTask();
}

void VolumeActor::broadcast(IndexUpdate::Kind kind, std::optional<std::string> reason,
                            std::vector<std::string> changedPaths, std::optional<ScanProgress> progress) {
  IndexUpdate update;
  update.kind = kind;
  update.changedPaths = std::move(changedPaths);
  update.progress = std::move(progress);
  update.reason = std::move(reason);
  update.indexVersion = indexVersion_;
  streams_->broadcastIndexUpdate(std::move(update));
}

}  // namespace quorrel
