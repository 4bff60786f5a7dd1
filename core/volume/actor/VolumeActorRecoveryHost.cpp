/*
 * Lets recovery work read and change one VolumeActor through a narrow set of calls, nearly all of
 * which forward straight to the actor's members. Deferred work comes back through the actor's
 * queue and is dropped when the actor has gone. A recovery probes the root, runs a scan, has the
 * changes that came in meanwhile examined, and then swaps the finished tree in with installTree. A
 * rescan of one folder changes the live index first and then announces it with
 * publishSubtreeChange.
 */
#include "core/volume/actor/VolumeActor.h"

namespace quorrel {

bool VolumeActor::RecoveryHost::isShuttingDown() const { return actor_.isShuttingDown_; }

// After a cancelled, failed or never started scan the state is abortedPartial, and then both this
// and scanIsComplete are false.
bool VolumeActor::RecoveryHost::scanIsRunning() const { return actor_.scanRunState_ == ScanRunState::scanning; }

bool VolumeActor::RecoveryHost::scanIsComplete() const { return actor_.scanRunState_ == ScanRunState::complete; }

bool VolumeActor::RecoveryHost::subtreeRescanIsRunning() const { return actor_.targetedRescanQueue_.isRescanning(); }

bool VolumeActor::RecoveryHost::watchesLive() const { return actor_.tier_ == VolumeTier::liveLocal; }

bool VolumeActor::RecoveryHost::isDegraded() const { return actor_.degradationReason_.has_value(); }

// The task runs in a later queue turn, and the locked pointer keeps the actor alive until it
// returns. If the actor has gone by then, the task is dropped without notice, so nothing may
// depend on it running.
void VolumeActor::RecoveryHost::post(Task task) {
  actor_.queue_->post([weakActor = actor_.weak_from_this(), task = std::move(task)]() mutable {
    if (auto actor = weakActor.lock()) {
      task();
    }
  });
}

bool VolumeActor::RecoveryHost::isUnavailable() const { return actor_.streams_->unavailableReason().has_value(); }

bool VolumeActor::RecoveryHost::abortIsPending() const { return actor_.abortConvergencePending_; }

// Takes two steps: the timer only posts to the queue, and the task runs from there, in turn with
// the actor's other work. The queue is captured on its own so that the timer can post without
// touching the actor. Whether the actor is still alive is asked when the task's turn comes, not
// when the timer fires.
DelayedTask VolumeActor::RecoveryHost::postAfter(Clock::Duration delay, Task task) {
  return actor_.clock_.scheduleAfter(
      delay, [weakActor = actor_.weak_from_this(), queue = actor_.queue_, task = std::move(task)]() mutable {
        queue->post([weakActor, task = std::move(task)]() mutable {
          if (auto actor = weakActor.lock()) {
            task();
          }
        });
      });
}

void VolumeActor::RecoveryHost::rescanRoot() { actor_.rescanOnQueue(); }

void VolumeActor::RecoveryHost::readPathStatus(const std::string& path, std::stop_token stop,
                                               VolumeTargetedRescans::PathStatusReply reply) {
  // The actor's own readPathStatus hands the answer to the reply without asking whether the actor
  // still lives, so that check is added here. With the actor gone, the reply is never called.
  actor_.readPathStatus(path, std::move(stop),
                        [weakActor = actor_.weak_from_this(),
                         reply = std::move(reply)](ScanIOResult<WatchPathStatus> read) mutable {
                          if (auto actor = weakActor.lock()) {
                            reply(std::move(read));
                          }
                        });
}

bool VolumeActor::RecoveryHost::reconcileItem(const std::string& path, const WatchPathStatus& status) {
  return actor_.reconcileOneItem(path, status);
}

std::uint64_t VolumeActor::RecoveryHost::indexVersion() const { return actor_.publication_.indexVersion(); }

std::int64_t VolumeActor::RecoveryHost::heldMetadataCount() const {
  return static_cast<std::int64_t>(actor_.index_.metadataStore().recordCount());
}

const FilesystemMetadataContext& VolumeActor::RecoveryHost::metadataContext() const {
  return actor_.filesystemMetadataContext_;
}

std::uint64_t VolumeActor::RecoveryHost::observationGeneration() const {
  return actor_.observationGeneration(actor_.scanGeneration_);
}

// installTree and a new scan assign into this same ledger, so the reference stays good but its
// content changes. Anything read from it before such a change describes the earlier tree.
VolumeIdentityLedger& VolumeActor::RecoveryHost::liveLedger() { return actor_.identities_; }

VolumeIdentityLedger::Tree& VolumeActor::RecoveryHost::liveLedgerTree() { return actor_.liveTree_; }

bool VolumeActor::RecoveryHost::initialScanIsBuilding() const { return actor_.initialScan_.builder() != nullptr; }

// Does for one record what handleScanBatch does for a batch. The pending mark is read in
// handleFinished, where a scan that completed with it set asks for a recovery. The span points at
// the local record and is valid only during the call.
void VolumeActor::RecoveryHost::recordInitialScanIdentity(ScanRecord record) {
  if (actor_.recordInitialScanIdentities(std::span(&record, 1))) {
    actor_.initialIdentityReconciliationPending_ = true;
  }
}

// False both for a path the index does not hold and for one it holds as something other than a
// directory.
bool VolumeActor::RecoveryHost::holdsFolder(const std::string& path) const {
  const std::optional<IndexNodeView> node = actor_.indexNodeAt(path);
  return node && node->kind() == NodeKind::directory;
}

bool VolumeActor::RecoveryHost::removeIndexedPaths(const std::vector<IndexedFilesystemPath>& files,
                                                   const std::vector<IndexedFilesystemPath>& directories) {
  return actor_.applyRemovedPath(files, directories);
}

// Changes the live index but neither records a mutation nor publishes; publishSubtreeChange does
// both and has to follow.
void VolumeActor::RecoveryHost::replaceSubtree(const std::string& path, const IndexNode& subtree,
                                               FilesystemMetadataSnapshot metadata) {
  actor_.index_.replaceSubtree(path, subtree, std::move(metadata));
}

void VolumeActor::RecoveryHost::replaceSubtreeUnreadable(const std::string& path,
                                                         const std::vector<ScanUnreadableObservation>& met,
                                                         std::int64_t metCount, std::int64_t metExpected) {
  actor_.coverage_.replaceSubtreeUnreadable(path, met, metCount, metExpected);
}

void VolumeActor::RecoveryHost::publishSubtreeChange(const std::string& path, const std::vector<FSDelta>& replay) {
  VolumeActor& actor = actor_;
  // The replayed changes go in before the mutation is recorded and the index published, so
  // listeners get the folder and its later changes in one update.
  for (const FSDelta& delta : replay) {
    (void)actor.applyWatchDelta(delta);
  }
  if (!actor.initialScan_.isRootIdentityHandshakePending()) {
    actor.recordIndexMutation();
  }
  (void)actor.publishIfNeeded(false);
  if (!actor.isShuttingDown_) {
    actor.broadcast(IndexUpdate::Kind::targetedRescan, std::nullopt, {path});
  }
}

void VolumeActor::RecoveryHost::probeRoot(std::stop_token stop, VolumeFullRecovery::ProbeReply reply) {
  // The recovery's scan hands its folders to a source that watches them as listed: it waits for
  // that source to take them.
  actor_.watch_.whenSourceStarted([&volume = actor_, stop = std::move(stop), reply = std::move(reply)]() mutable {
    // No gate generation is passed, so this probe releases none when its read ends. The first
    // scan's probe passes the one it took in scanAfterEntry.
    volume.probeRootMetadata(std::nullopt, std::move(stop),
                             [weakActor = volume.weak_from_this(),
                              reply = std::move(reply)](ScanIOResult<VolumeRootMetadataProbeResult> result) mutable {
                               if (auto actor = weakActor.lock()) {
                                 reply(std::move(result));
                               }
                             });
  });
}

ResolvedRootMetadata VolumeActor::RecoveryHost::resolveRoot(
    const ScanIOResult<VolumeRootMetadataProbeResult>& probe) {
  return actor_.resolveRootIdentity(probe, actor_.observationGeneration(actor_.scanGeneration_));
}

ScanBuilderPredecessor VolumeActor::RecoveryHost::liveTree() {
  return ScanBuilderPredecessor{actor_.index_.root(), actor_.index_.metadataSnapshot()};
}

const VolumeIdentityLedger& VolumeActor::RecoveryHost::liveIdentities() const { return actor_.identities_; }

void VolumeActor::RecoveryHost::runScan(Scanner scanner, std::stop_token stop, ScanEventBufferDiagnosticKind kind,
                                            VolumeFullRecovery::ScanEventHandler onEvent,
                                            VolumeFullRecovery::ScanEndHandler onEnd) {
  actor_.runRecoveryScan(std::move(scanner), std::move(stop), kind, std::move(onEvent), std::move(onEnd));
}

void VolumeActor::RecoveryHost::finishScanDiagnostics(std::optional<Uuid> identifier,
                                                          const std::optional<ScanCompletion>& terminal) {
  actor_.scanBufferDiagnosticsStore_.finish(identifier, recoveryDiagnosticState(terminal));
}

void VolumeActor::RecoveryHost::sealCompletedDirectories(ScanBuilder& builder,
                                                             const std::vector<ScanDirectoryCompletion>& completions) {
  actor_.sealCompletedDirectories(builder, completions);
}

// The buffer is a raw pointer that is drained in a later queue turn, after stillWanted has been
// asked. It must therefore stay valid for as long as stillWanted answers true.
void VolumeActor::RecoveryHost::examineReplay(std::vector<FSDelta> deltas, BoundedFSDeltaAccumulator* buffer,
                                                  std::function<bool()> stillWanted,
                                                  VolumeFullRecovery::ReplayReady done) {
  actor_.examineReplay(std::move(deltas), buffer, std::move(stillWanted), std::move(done));
}

// Order matters here: identities, tree and context are replaced together, the replay is applied on
// top, and only then is the result recorded, published and broadcast.
void VolumeActor::RecoveryHost::installTree(ScanBuilder::FinalizedTree tree, VolumeIdentityLedger identities,
                                                const FilesystemMetadataContext& context,
                                                const std::vector<FSDelta>& replay,
                                                const ScanSubtreeAdoptionStatistics& adoption,
                                                bool completesInitialScan) {
  VolumeActor& actor = actor_;
  // Called before anything is replaced, so the hook still finds the old tree in place.
  if (actor.hooks_.fullRecoveryInstalled) {
    actor.hooks_.fullRecoveryInstalled(adoption);
  }
  actor.identities_ = std::move(identities);
  actor.index_.replaceTree(std::move(tree.root), std::move(tree.metadataStore));
  actor.filesystemMetadataContext_ = context;
  // Has to follow replaceTree: a change applied earlier would land in the old tree and be lost
  // with it.
  for (const FSDelta& delta : replay) {
    (void)actor.applyWatchDelta(delta);
  }
  if (!actor.initialScan_.isRootIdentityHandshakePending()) {
    actor.recordIndexMutation();
  }
  // Comes after the replay and the recorded mutation, so the coverage and index version passed
  // here already include both.
  actor.coverage_.finishFullRecovery(actor.fullRecoveryRequests_.progress(), actor.index_.metadataCoverage(),
                                     actor.publication_.indexVersion());
  (void)actor.publishIfNeeded(false);
  if (!actor.isShuttingDown_) {
    // A recovery that finishes the first scan's work sends the scanComplete that handleFinished
    // held back; another one is announced as a rescan of the root path.
    actor.broadcast(completesInitialScan ? IndexUpdate::Kind::scanComplete : IndexUpdate::Kind::targetedRescan,
                    std::nullopt, {actor.configuration_.rootPath});
    if (watchesLive()) {
      actor.ownerPasses_.scheduleOwnerNaming(actor.index_.root());
    }
  }
}

void VolumeActor::RecoveryHost::stopWatch(std::string reason) { actor_.stopWatch(std::move(reason), true); }

void VolumeActor::RecoveryHost::statusChanged(bool immediately) { actor_.scheduleScanStatusDelivery(immediately); }

void VolumeActor::RecoveryHost::recoveryEnded() { actor_.targetedRescans_.ensureTargetedRescanLoop(); }

}  // namespace quorrel
