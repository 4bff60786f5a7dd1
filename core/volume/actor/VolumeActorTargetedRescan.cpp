/*
 * Passes subtree rescan requests to targetedRescans_ on the actor's queue, and reconciles single
 * paths by applying a status already read to the index, then publishing and broadcasting the
 * change.
 */
#include "core/volume/actor/VolumeActor.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

void VolumeActor::rescanSubtree(std::string path, bool immediate, Executor& replyQueue,
                                Reply<VolumeTargetedRescanOutcome> reply) {
  // The strong reference keeps the actor alive until the request has been handed over.
  queue_->post([self = shared_from_this(), path = standardizePath(path), immediate,
                reply = postedTo<VolumeTargetedRescanOutcome>(replyQueue, std::move(reply))]() mutable {
    self->targetedRescans_.rescanSubtree(path, immediate, std::move(reply));
  });
}

std::future<VolumeTargetedRescanOutcome> VolumeActor::rescanSubtree(std::string path, bool immediate) {
  return awaitReply<VolumeTargetedRescanOutcome>(
      [this, &path, immediate](Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) {
        rescanSubtree(std::move(path), immediate, replyQueue, std::move(reply));
      });
}

bool VolumeActor::reconcileOneItem(const std::string& path, const WatchPathStatus& read) {
  // Without a status the path is applied with a null pointer and the read's error, which is how a
  // failed read reaches applyReconciledPath.
  const std::uint8_t outcome = read.status ? applyReconciledPath(path, &*read.status, std::nullopt)
                                           : applyReconciledPath(path, nullptr, read.error);
  // These outcomes leave nothing to announce, so the counter, the publication and the broadcast
  // are all skipped.
  if (outcome == reconciledIgnored || outcome == reconciledRemovalNothing) {
    return false;
  }
  invalidationCounter_ += 1;
  if (!initialScan_.isRootIdentityHandshakePending()) {
    recordIndexMutation();
  }
  (void)publishIfNeeded(false);
  if (!isShuttingDown_) {
    broadcast(IndexUpdate::Kind::fsEventDelta, std::nullopt, {path});
  }
  return true;
}

}  // namespace quorrel
