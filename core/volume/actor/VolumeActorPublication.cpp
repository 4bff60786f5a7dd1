/*
 * Turns changes to the tree into published roots that readers can take. A mutation advances the
 * index version and may publish at once; a repeating task picks up what was left unpublished.
 * While a scan is building, the builder is first converted into the index's tree, and listeners
 * then receive a scanBatch update.
 */
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/ReplacedTreeRelease.h"
#include "core/volume/actor/VolumeActorScanTask.h"

namespace quorrel {

void VolumeActor::recordIndexMutation() {
  publication_.advanceIndexVersion();
  publishIfDue();
}

void VolumeActor::publishIfDue() {
  const bool hadBuilder = initialScan_.builder() != nullptr;
  if (publication_.countMutation(hadBuilder)) {
    broadcastScanBatchIfPublished(publishIfNeeded(false), hadBuilder);
  }
}

void VolumeActor::broadcastScanBatchIfPublished(bool published, bool hadBuilder) {
  if (published && hadBuilder && !isShuttingDown_) {
    broadcast(IndexUpdate::Kind::scanBatch, std::nullopt);
  }
}

// Returns true if a root was stored. Force matters only while a builder exists: with index and
// published version both at 7, it still converts the builder, stores the root again as version 7
// and releases the builder. A pending root identity handshake blocks even a forced call.
bool VolumeActor::publishIfNeeded(bool force) {
  if (initialScan_.isRootIdentityHandshakePending()) {
    return false;
  }
  const bool advanced = publication_.hasUnpublishedVersion();
  if (!advanced && !(force && initialScan_.builder())) {
    return false;
  }
  if (!initialScan_.builder()) {
    storePublishedRoot(publication_.indexVersion());
  } else {
    ScanBuilder::FinalizedTree converted = publication_.convert(*initialScan_.builder(), force);
    index_.replaceTree(std::move(converted.root), std::move(converted.metadataStore));
    storePublishedRoot(advanced ? publication_.indexVersion() : publication_.lastPublishedVersion());
    if (force) {
      // A finalised builder can be neither snapshotted nor finalised again.
      initialScan_.releaseBuilder();
    }
  }
  publication_.recordPublished();
  // The builder is looked up again because a forced publication has just released it; coverage
  // then comes from the index.
  const ScanBuilder* builder = initialScan_.builder();
  coverage_.refreshForPublication(builder ? builder->metadataStore().coverage() : index_.metadataCoverage(),
                                  publication_.lastPublishedVersion());
  return true;
}

void VolumeActor::storePublishedRoot(std::uint64_t version) {
  publishedFilesystemRootIdentity_ = filesystemMetadataContext_.rootIdentity;
  // Without a generation from the initial scan, the slot keeps the one it already has.
  const std::int64_t generation = initialScan_.generation().value_or(publishedRootSlot_.scanGeneration());
  IndexNode replaced = publishedRootSlot_.store(index_.root(), version, generation);
  // A publication that changed nothing in the tree (a folder sealed as it was last published)
  // hands back the root it keeps: letting go of it frees nothing.
  if (!replaced.isSameNode(index_.root())) {
    ReplacedTreeRelease::release(std::move(replaced));
  }
}

void VolumeActor::setScanPublishCadenceOnQueue(std::optional<ScanPublishCadence> cadence) {
  if (publication_.setScanCadence(cadence) && hasStarted_ && !isShuttingDown_) {
    cancelPublishTask();
    startPublishTask();
  }
}

// The callback holds the actor weakly, so a waiting loop does not keep it alive, and it posts to
// the queue so that the tick runs there.
void VolumeActor::startPublishTask() {
  if (isShuttingDown_) {
    return;
  }
  const bool building = initialScan_.builder() != nullptr;
  publication_.startLoop(building, [weakActor = weak_from_this(), queue = queue_](std::uint64_t loop) {
    queue->post([weakActor, loop] {
      if (auto actor = weakActor.lock()) {
        actor->publishTick(loop);
      }
    });
  });
}

void VolumeActor::cancelPublishTask() { publication_.stopLoop(); }

void VolumeActor::publishTick(std::uint64_t loopGeneration) {
  // A tick already posted when its loop was stopped or replaced is dropped here.
  if (!publication_.isCurrentLoop(loopGeneration) || isShuttingDown_) {
    return;
  }
  if (publication_.hasUnpublishedMutations()) {
    const bool hadBuilder = initialScan_.builder() != nullptr;
    broadcastScanBatchIfPublished(publishIfNeeded(false), hadBuilder);
  }
  // Starting anew after each tick reads again whether a builder exists, so the loop follows the
  // end of the scan.
  startPublishTask();
}

void VolumeActor::broadcast(IndexUpdate::Kind kind, std::optional<std::string> reason,
                            std::vector<std::string> changedPaths, std::optional<ScanProgress> progress) {
  IndexUpdate update;
  update.kind = kind;
  update.changedPaths = std::move(changedPaths);
  update.progress = std::move(progress);
  update.reason = std::move(reason);
  // This is the current index version, which can be ahead of the last published one.
  update.indexVersion = publication_.indexVersion();
  streams_->broadcastIndexUpdate(std::move(update));
}

}  // namespace quorrel
