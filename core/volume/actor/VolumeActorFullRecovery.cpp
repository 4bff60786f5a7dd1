#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorScanTask.h"

namespace quorrel {

void VolumeActor::currentFullRescanScheduledCount(Executor& replyQueue, Reply<std::int64_t> reply) {
  onQueue<std::int64_t>([](VolumeActor& actor) { return actor.fullRecoveryRequests_.scheduledCount(); }, replyQueue,
                        std::move(reply));
}

std::future<std::int64_t> VolumeActor::currentFullRescanScheduledCount() {
  return awaitReply<std::int64_t>([this](Executor& replyQueue, Reply<std::int64_t> reply) {
    currentFullRescanScheduledCount(replyQueue, std::move(reply));
  });
}

void VolumeActor::setFullRescanScheduledSink(std::function<void(std::int64_t)> sink, Executor& replyQueue,
                                             Reply<void> done) {
  onQueue<void>(
      [sink = std::move(sink)](VolumeActor& actor) mutable {
        actor.fullRecoveryRequests_.setScheduledSink(std::move(sink));
      },
      replyQueue, std::move(done));
}

std::future<void> VolumeActor::setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) {
  return awaitReply<void>([this, &sink](Executor& replyQueue, Reply<void> done) {
    setFullRescanScheduledSink(std::move(sink), replyQueue, std::move(done));
  });
}

void VolumeActor::waitForFullRescan(Executor& replyQueue, Reply<void> done) {
  queue_->post([self = shared_from_this(), done = postedTo<void>(replyQueue, std::move(done))]() mutable {
    self->fullRecovery_.whenIdle(std::move(done));
  });
}

std::future<void> VolumeActor::waitForFullRescan() {
  return awaitReply<void>(
      [this](Executor& replyQueue, Reply<void> done) { waitForFullRescan(replyQueue, std::move(done)); });
}

void VolumeActor::cancelFullRecovery() {
  fullRecovery_.cancelFullRecovery();
  initialIdentityReconciliationPending_ = false;
}

bool VolumeActor::FullRecoveryHost::isShuttingDown() const { return actor_.isShuttingDown_; }

bool VolumeActor::FullRecoveryHost::scanIsRunning() const { return actor_.scanRunState_ == ScanRunState::scanning; }

bool VolumeActor::FullRecoveryHost::scanIsComplete() const { return actor_.scanRunState_ == ScanRunState::complete; }

bool VolumeActor::FullRecoveryHost::subtreeRescanIsRunning() const { return actor_.targetedRescans_.isRescanning(); }

bool VolumeActor::FullRecoveryHost::watchesLive() const { return actor_.tier_ == VolumeTier::liveLocal; }

bool VolumeActor::FullRecoveryHost::isDegraded() const { return actor_.degradationReason_.has_value(); }

void VolumeActor::FullRecoveryHost::post(Task task) {
  actor_.queue_->post([weakActor = actor_.weak_from_this(), task = std::move(task)]() mutable {
    if (auto actor = weakActor.lock()) {
      task();
    }
  });
}

void VolumeActor::FullRecoveryHost::probeRoot(std::stop_token stop, VolumeFullRecovery::ProbeReply reply) {
  actor_.probeRootMetadata(std::nullopt, std::move(stop),
                           [weakActor = actor_.weak_from_this(),
                            reply = std::move(reply)](ScanIOResult<VolumeRootMetadataProbeResult> result) mutable {
                             if (auto actor = weakActor.lock()) {
                               reply(std::move(result));
                             }
                           });
}

ResolvedRootMetadata VolumeActor::FullRecoveryHost::resolveRoot(
    const ScanIOResult<VolumeRootMetadataProbeResult>& probe) {
  return actor_.resolveRootIdentity(probe, actor_.observationGeneration(actor_.scanGeneration_));
}

ScanBuilderPredecessor VolumeActor::FullRecoveryHost::liveTree() {
  return ScanBuilderPredecessor{actor_.index_.root(), actor_.index_.metadataSnapshot()};
}

const VolumeIdentityLedger& VolumeActor::FullRecoveryHost::liveIdentities() const { return actor_.identities_; }

void VolumeActor::FullRecoveryHost::runScan(Scanner scanner, std::stop_token stop, ScanEventBufferDiagnosticKind kind,
                                            VolumeFullRecovery::ScanEventHandler onEvent,
                                            VolumeFullRecovery::ScanEndHandler onEnd) {
  actor_.runRecoveryScan(std::move(scanner), std::move(stop), kind, std::move(onEvent), std::move(onEnd));
}

void VolumeActor::FullRecoveryHost::finishScanDiagnostics(std::optional<Uuid> identifier,
                                                          const std::optional<ScanCompletion>& terminal) {
  actor_.scanBufferDiagnosticsStore_.finish(identifier, recoveryDiagnosticState(terminal));
}

void VolumeActor::FullRecoveryHost::sealCompletedDirectories(ScanBuilder& builder,
                                                             const std::vector<ScanDirectoryCompletion>& completions) {
  actor_.sealCompletedDirectories(builder, completions);
}

void VolumeActor::FullRecoveryHost::examineReplay(std::vector<FSDelta> deltas, BoundedFSDeltaAccumulator* buffer,
                                                  std::function<bool()> stillWanted,
                                                  VolumeFullRecovery::ReplayReady done) {
  actor_.examineReplay(std::move(deltas), buffer, std::move(stillWanted), std::move(done));
}

void VolumeActor::FullRecoveryHost::installTree(ScanBuilder::FinalizedTree tree, VolumeIdentityLedger identities,
                                                const FilesystemMetadataContext& context,
                                                const std::vector<FSDelta>& replay,
                                                const ScanSubtreeAdoptionStatistics& adoption,
                                                bool completesInitialScan) {
  VolumeActor& actor = actor_;
  if (actor.hooks_.fullRecoveryInstalled) {
    actor.hooks_.fullRecoveryInstalled(adoption);
  }
  actor.identities_ = std::move(identities);
  actor.index_.replaceTree(std::move(tree.root), std::move(tree.metadataStore));
  actor.filesystemMetadataContext_ = context;
  for (const FSDelta& delta : replay) {
    (void)actor.applyWatchDelta(delta);
  }
  if (!actor.initialScanRootIdentityHandshakePending_) {
    actor.recordIndexMutation();
  }
  actor.coverage_.finishFullRecovery(actor.fullRecoveryRequests_.progress(), actor.index_.metadataCoverage(),
                                     actor.publication_.indexVersion());
  (void)actor.publishIfNeeded(false);
  if (!actor.isShuttingDown_) {
    actor.broadcast(completesInitialScan ? IndexUpdate::Kind::scanComplete : IndexUpdate::Kind::targetedRescan,
                    std::nullopt, {actor.configuration_.rootPath});
  }
}

void VolumeActor::FullRecoveryHost::stopWatch(std::string reason) { actor_.stopWatch(std::move(reason), true); }

void VolumeActor::FullRecoveryHost::statusChanged(bool immediately) { actor_.scheduleScanStatusDelivery(immediately); }

void VolumeActor::FullRecoveryHost::recoveryEnded() { actor_.ensureTargetedRescanLoop(); }

}  // namespace quorrel
