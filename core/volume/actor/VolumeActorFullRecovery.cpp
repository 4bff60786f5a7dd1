#include <algorithm>

#include "core/index/tree/ScanComponentNamePool.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorScanTask.h"

namespace quorrel {
namespace full_recovery_detail {

constexpr std::int64_t kSeededNameLimit = 4'000'000;

}  // namespace full_recovery_detail

// One full recovery, from its request to its end. Confined to the actor's queue; the scan's
// thread only carries it along.
struct VolumeActor::FullRecovery {
  std::uint64_t generation = 0;
  std::stop_source stop;
  std::shared_ptr<TaskCompletion> completion = std::make_shared<TaskCompletion>();
  // What the scan builds beside the live tree, set once the root was read.
  std::optional<ResolvedRootMetadata> resolved;
  std::unique_ptr<ScanBuilder> builder;
  VolumeIdentityLedger identities;
  bool inconsistent = false;  // a record's hard-link identity could not be settled
  std::optional<ScanCompletion> terminal;
};

void VolumeActor::currentFullRescanScheduledCount(Executor& replyQueue, Reply<std::int64_t> reply) {
  onQueue<std::int64_t>([](VolumeActor& actor) { return actor.fullRecovery_.scheduledCount(); }, replyQueue,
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
      [sink = std::move(sink)](VolumeActor& actor) mutable { actor.fullRecovery_.setScheduledSink(std::move(sink)); },
      replyQueue, std::move(done));
}

std::future<void> VolumeActor::setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) {
  return awaitReply<void>([this, &sink](Executor& replyQueue, Reply<void> done) {
    setFullRescanScheduledSink(std::move(sink), replyQueue, std::move(done));
  });
}

void VolumeActor::waitForFullRescan(Executor& replyQueue, Reply<void> done) {
  queue_->post([self = shared_from_this(), done = postedTo<void>(replyQueue, std::move(done))]() mutable {
    if (!self->fullRescanTask_) {
      done();
      return;
    }
    self->fullRescanTask_->completion->whenFinished(std::move(done));
  });
}

std::future<void> VolumeActor::waitForFullRescan() {
  return awaitReply<void>(
      [this](Executor& replyQueue, Reply<void> done) { waitForFullRescan(replyQueue, std::move(done)); });
}

void VolumeActor::requestFullRecovery(std::optional<WatchRecoveryTrigger> trigger) {
  if (fullRecovery_.request(trigger)) {
    volumeActorLogger().notice("Watch full recovery requested: {}", logPublic(std::string(rawValue(*trigger))));
  }
  // Whatever runs now picks the request up when it ends.
  if (scanRunState_ == ScanRunState::scanning || fullRecovery_.isScanning() || targetedRescans_.isRescanning() ||
      fullRescanTask_ || isShuttingDown_) {
    return;
  }
  auto recovery = std::make_shared<FullRecovery>();
  recovery->generation = fullRecoveryGeneration_;
  fullRescanTask_ = recovery;
  queue_->post([weakActor = weak_from_this(), recovery] {
    if (auto actor = weakActor.lock()) {
      actor->runFullRecovery(recovery);
    } else {
      recovery->completion->finish();
    }
  });
}

bool VolumeActor::isCurrent(const FullRecovery& recovery) const {
  return recovery.generation == fullRecoveryGeneration_ && !recovery.stop.stop_requested() && !isShuttingDown_;
}

void VolumeActor::runFullRecovery(const std::shared_ptr<FullRecovery>& recovery) {
  const bool proceeds = isCurrent(*recovery) && fullRecovery_.isRequested() && scanRunState_ == ScanRunState::complete &&
                        !targetedRescans_.isRescanning();
  if (!proceeds) {
    // The request stays pending for whatever runs now.
    if (recovery->generation == fullRecoveryGeneration_) {
      fullRescanTask_.reset();
    }
    recovery->completion->finish();
    return;
  }
  fullRecovery_.takeRequest();
  performFullRecoveryScan(recovery);
}

void VolumeActor::afterFullRecoveryScan(const std::shared_ptr<FullRecovery>& recovery) {
  if (recovery->generation != fullRecoveryGeneration_) {
    recovery->completion->finish();
    return;
  }
  // A request made while the recovery ran means the tree it built may already be stale; rather
  // than chase the changes, live updates pause.
  const bool overtaken = fullRecovery_.endRequest();
  if (overtaken && !degradationReason_ && !isShuttingDown_) {
    stopWatch(std::string(recoveryOvertakenReason), true);
  }
  fullRescanTask_.reset();
  ensureTargetedRescanLoop();
  recovery->completion->finish();
}

void VolumeActor::cancelFullRecovery() {
  fullRecoveryGeneration_ += 1;
  if (fullRescanTask_) {
    fullRescanTask_->stop.request_stop();
    fullRescanTask_.reset();
  }
  fullRecovery_.endScan();
  coverage_.forgetFullRecovery();
  fullRecovery_.withdraw();
  initialOverlayRecoveryPending_ = false;
  initialIdentityReconciliationPending_ = false;
}

std::optional<ScanBuilderPredecessor> VolumeActor::recoveryAdoptionSource(std::optional<std::uint64_t> primaryDevice) {
  if (!configuration_.subtreeAdoptionEnabled || initialOverlayRecoveryPending_) {
    return std::nullopt;
  }
  const std::optional<ScanCoverageSnapshot>& coverage = coverage_.current();
  if (primaryDevice != identities_.domain().primaryDevice || !coverage) {
    return std::nullopt;
  }
  // Adopted nodes carry what the old rules and policy made of them.
  if (!(coverage->metadataCoverage().policy == configuration_.filesystemMetadataCapturePolicy) ||
      coverage->exclusionDescriptors() != configuration_.exclusions.descriptors()) {
    return std::nullopt;
  }
  return ScanBuilderPredecessor{index_.root(), index_.metadataSnapshot()};
}

void VolumeActor::performFullRecoveryScan(const std::shared_ptr<FullRecovery>& recovery) {
  if (!isCurrent(*recovery) || fullRecovery_.isScanning()) {
    afterFullRecoveryScan(recovery);
    return;
  }
  fullRecovery_.beginScan();
  coverage_.forgetFullRecovery();
  scheduleScanStatusDelivery(true);
  probeRootMetadata(std::nullopt, recovery->stop.get_token(),
                    [weakActor = weak_from_this(), recovery](ScanIOResult<VolumeRootMetadataProbeResult> result) {
                      if (auto actor = weakActor.lock()) {
                        actor->fullRecoveryAfterProbe(recovery, std::move(result));
                      } else {
                        recovery->completion->finish();
                      }
                    });
}

void VolumeActor::fullRecoveryAfterProbe(const std::shared_ptr<FullRecovery>& recovery,
                                         ScanIOResult<VolumeRootMetadataProbeResult> probe) {
  if (!isCurrent(*recovery)) {
    finishFullRecoveryScan(recovery);
    return;
  }
  if (!probe.hasValue()) {
    if (tier_ == VolumeTier::liveLocal && !degradationReason_) {
      stopWatch(std::string(recoveryRootCheckUnfinishedReason), true);
    }
    finishFullRecoveryScan(recovery);
    return;
  }
  FullRecovery& state = *recovery;
  state.resolved = resolveRootIdentity(probe, observationGeneration(scanGeneration_));
  const std::optional<FileStat>& rootStat = state.resolved->statBuffer;
  const std::optional<std::uint64_t> primaryDevice = rootStat ? std::optional(rootStat->device) : std::nullopt;
  std::optional<ScanBuilderPredecessor> adoption = recoveryAdoptionSource(primaryDevice);

  auto namePool = std::make_shared<ScanComponentNamePool>();
  namePool->seedCanonicalNames(index_.root(), full_recovery_detail::kSeededNameLimit);
  std::optional<HardlinkID> rootIdentity;
  if (rootStat) {
    rootIdentity = HardlinkID{rootStat->device, rootStat->inode};
  }
  state.identities = VolumeIdentityLedger(primaryDevice, namePool, configuration_.rootPath, rootIdentity);
  // The recovery finds about what the live tree holds: no table grows step by step.
  state.identities.reserveLike(identities_);
  const FilesystemMetadataCapturePolicy& policy = configuration_.filesystemMetadataCapturePolicy;
  const FilesystemMetadataContext& context = state.resolved->context;
  SharedItemMetadata rootMetadata =
      policy.capturesAnyItem()
          ? FilesystemItemMetadata::capture(rootStat ? &*rootStat : nullptr, configuration_.rootPath,
                                            NodeKind::directory, context.rootIdentity, context.observationGeneration)
          : nullptr;
  state.builder = std::make_unique<ScanBuilder>(configuration_.rootPath, std::nullopt, std::move(rootMetadata),
                                                rootIdentity, policy, namePool, std::move(adoption));

  std::vector<std::string> priorityPaths;
  if (configuration_.scanPriorityPathsProvider) {
    priorityPaths = configuration_.scanPriorityPathsProvider();
  }
  Scanner scanner(configuration_.rootPath, configuration_.exclusions, std::move(priorityPaths),
                  context.observationGeneration, policy, 1, clock_);
  scanner.metadataRootIdentityOverride = context.rootIdentity;
  scanner.expectedScanRootEvidence = state.resolved->rootIdentityEvidence;
  if (hooks_.configureRecoveryScanner) {
    hooks_.configureRecoveryScanner(scanner);
  }
  runRecoveryScan(
      std::move(scanner), recovery->stop.get_token(), ScanEventBufferDiagnosticKind::fullRecovery,
      [recovery](VolumeActor& actor, ScanEvent& event) { return actor.handleFullRecoveryEvent(*recovery, event); },
      [recovery](VolumeActor* actor, std::optional<Uuid> diagnosticsIdentifier) {
        if (actor == nullptr) {
          recovery->completion->finish();
          return;
        }
        actor->scanBufferDiagnosticsStore_.finish(diagnosticsIdentifier, recoveryDiagnosticState(recovery->terminal));
        actor->decideFullRecovery(recovery);
      });
}

bool VolumeActor::handleFullRecoveryEvent(FullRecovery& recovery, ScanEvent& event) {
  if (!isCurrent(recovery)) {
    return false;
  }
  if (auto* records = std::get_if<std::vector<ScanRecord>>(&event)) {
    coverage_.recordFullRecoveryRecords(*records);
    for (ScanRecord& record : *records) {
      const std::optional<std::int64_t> charge =
          recovery.identities.registerScanRecord(record, *recovery.builder, isSnapshotTier());
      if (!charge) {
        recovery.inconsistent = true;
        continue;
      }
      recovery.builder->insert(record.path, *charge, record.mtime, record.kind, std::move(record.metadata),
                               record.hardlink, record.metadataCaptureDisposition, record.fileLinkMultiplicity());
    }
  } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
    sealCompletedDirectories(*recovery.builder, *completions);
  } else if (const auto* update = std::get_if<ScanUnreadableUpdate>(&event)) {
    coverage_.recordFullRecoveryUnreadable(*update);
  } else if (const auto* progress = std::get_if<ScanProgress>(&event)) {
    fullRecovery_.setProgress(*progress);
    scheduleScanStatusDelivery(false);
  } else if (const auto* completion = std::get_if<ScanCompletion>(&event)) {
    recovery.terminal = *completion;
    return false;
  }
  return true;
}

void VolumeActor::decideFullRecovery(const std::shared_ptr<FullRecovery>& recovery) {
  const std::optional<ScanCompletion>& terminal = recovery->terminal;
  const bool completed = terminal && terminal->kind == ScanCompletion::Kind::completed;
  if (completed && recovery->inconsistent) {
    // Ends as overtaken: the watch pauses instead of showing a tree with wrong hard-link sizes.
    initialOverlayRecoveryPending_ = false;
    requestFullRecovery(std::nullopt);
    finishFullRecoveryScan(recovery);
    return;
  }
  const bool stillWanted = isCurrent(*recovery) && scanRunState_ == ScanRunState::complete;
  if (stillWanted && !completed) {
    initialOverlayRecoveryPending_ = false;
    std::string reason(recoveryEndedEarlyReason);
    if (terminal && terminal->kind == ScanCompletion::Kind::cancelled) {
      reason = recoveryCancelledReason;
    } else if (terminal) {
      reason = std::string(recoveryFailedPrefix) + terminal->reason;
    }
    stopWatch(std::move(reason), true);
  }
  std::optional<std::vector<FSDelta>> replay;
  if (stillWanted) {
    replay = drainFullRescanBufferedDeltas(terminal);
  }
  if (!replay) {
    finishFullRecoveryScan(recovery);
    return;
  }
  examineReplay(
      std::move(*replay), &fullRecovery_.bufferedDeltas(),
      [this, recovery] { return isCurrent(*recovery) && scanRunState_ == ScanRunState::complete && !fullRecovery_.isRequested(); },
      [this, recovery](const std::vector<FSDelta>* ready) {
        if (ready != nullptr) {
          installFullRecovery(*recovery, *ready);
        }
        finishFullRecoveryScan(recovery);
      });
}

std::optional<std::vector<FSDelta>> VolumeActor::drainFullRescanBufferedDeltas(
    const std::optional<ScanCompletion>& outcome) {
  if (isShuttingDown_ || !outcome || outcome->kind != ScanCompletion::Kind::completed) {
    return std::nullopt;
  }
  BoundedFSDeltaAccumulator::Drained drained = fullRecovery_.bufferedDeltas().drain();
  if (fullRecovery_.isRequested() || drained.overflowed) {
    return std::nullopt;
  }
  return std::move(drained.deltas);
}

void VolumeActor::installFullRecovery(FullRecovery& recovery, const std::vector<FSDelta>& replay) {
  ScanBuilder::FinalizedTree finalized = recovery.builder->finalize();
  if (hooks_.fullRecoveryInstalled) {
    hooks_.fullRecoveryInstalled(recovery.builder->adoptionStatistics());
  }
  identities_ = std::move(recovery.identities);
  index_.replaceTree(std::move(finalized.root), std::move(finalized.metadataStore));
  filesystemMetadataContext_ = recovery.resolved->context;
  for (const FSDelta& delta : replay) {
    (void)applyWatchDelta(delta);
  }
  if (!initialScanRootIdentityHandshakePending_) {
    recordIndexMutation();
  }
  const bool completesInitialScan = std::exchange(initialOverlayRecoveryPending_, false);
  coverage_.finishFullRecovery(fullRecovery_.progress(), index_.metadataCoverage(), publication_.indexVersion());
  (void)publishIfNeeded(false);
  if (!isShuttingDown_) {
    broadcast(completesInitialScan ? IndexUpdate::Kind::scanComplete : IndexUpdate::Kind::targetedRescan,
              std::nullopt, {configuration_.rootPath});
  }
}

void VolumeActor::finishFullRecoveryScan(const std::shared_ptr<FullRecovery>& recovery) {
  if (recovery->generation == fullRecoveryGeneration_) {
    fullRecovery_.endScan();
    scheduleScanStatusDelivery(true);
  }
  afterFullRecoveryScan(recovery);
}

}  // namespace quorrel
