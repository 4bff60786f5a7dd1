/*
 * Carries a volume scan from its start to its end as a chain of short turns on the actor's queue:
 * access preflight, root probe, builder setup, watch start where needed, then the scanner's
 * events. Slow work happens off the queue, so each later step first asks whether its task is still
 * the current one. A new scan raises scanGeneration_, which makes older tasks stale. Whichever way
 * a scan ends, its task's completion has to be finished, and the root access gate taken at the
 * start has to be released by the preflight step or by the probe.
 */
#include <algorithm>
#include <variant>

#include "core/index/tree/ScanComponentNamePool.h"
#include "core/coverage/CompletenessAssessmentError.h"
#include "core/coverage/CompletenessRootIdentity.h"
#include "core/scanner/ScanIOBroker.h"
#include "core/scanner/Scanner.h"
#include "core/volume/actor/ScanEventPump.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorScanTask.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// In seconds. When it runs out the probe has no value, and scanAfterProbe abandons the scan before
// a builder is made.
constexpr double rootMetadataProbeTimeoutSeconds = 10;

}  // namespace

// Brings a step that ended elsewhere back onto the queue. If the actor has gone, the body is
// skipped but the task's completion is still finished, so that a wait for it ends.
template <class Body>
void VolumeActor::enterActorForScan(const std::weak_ptr<VolumeActor>& weakActor, SerialQueue& queue,
                                    std::shared_ptr<ScanTask> task, Body body) {
  queue.post([weakActor, task = std::move(task), body = std::move(body)]() mutable {
    if (auto actor = weakActor.lock()) {
      body(*actor, task);
    } else {
      task->completion->finish();
    }
  });
}

// Gives each session its own block of numbers: with a multiplier of M, scan 3 of session 2 gets 2M
// + 3. Numbers of different sessions stay apart as long as the scan generation is below M.
std::uint64_t VolumeActor::observationGeneration(std::int64_t scanGeneration) const {
  return static_cast<std::uint64_t>(scanGeneration) + metadataObservationSession_ * observationGenerationMultiplier;
}

// Asked again after each wait, because a stop, a newer scan or a shutdown may have come in
// between.
bool VolumeActor::isStillCurrent(const ScanTask& task) const {
  return !task.stop.stop_requested() && scanGeneration_ == task.generation && !isShuttingDown_;
}

void VolumeActor::startScanTask(bool isRescan) {
  // From here older tasks fail isStillCurrent, and their late events are refused by
  // handleScanEvent.
  scanGeneration_ += 1;
  // Marks the access check as open for this generation. scanAfterPreflight or
  // abandonScanBeforeEnumeration clears the mark, and only if it still carries their own
  // generation.
  accessPreflightGeneration_ = scanGeneration_;
  scheduleScanStatusDelivery(true);
  auto task = std::make_shared<ScanTask>();
  task->generation = scanGeneration_;
  task->isRescan = isRescan;
  scanTask_ = task;
  // The entry hook runs on the blocking executor, so it can wait without holding up the actor's
  // queue.
  BlockingWorkExecutor::shared().postWaitingWork(
      [weakActor = weak_from_this(), queue = queue_, task, entryHook = hooks_.scanEntry]() mutable {
        if (entryHook) {
          entryHook();
        }
        enterActorForScan(weakActor, *queue, std::move(task),
                          [](VolumeActor& actor, const std::shared_ptr<ScanTask>& scan) { actor.scanAfterEntry(scan); });
      });
}

void VolumeActor::scanAfterEntry(const std::shared_ptr<ScanTask>& task) {
  if (!isStillCurrent(*task)) {
    task->completion->finish();
    return;
  }
  // The gate lets one physical check of the root run at a time. If an earlier one still holds it,
  // the scan is abandoned rather than queued, and there is nothing to release on this path.
  const std::optional<std::uint64_t> gateGeneration = rootMetadataPhysicalAccessGate_->tryAcquire();
  if (!gateGeneration) {
    abandonScanBeforeEnumeration(task->generation, ScanAccessPreflightReport{{}, true},
                                 std::string(priorCheckStillFinishingMessage));
    task->completion->finish();
    return;
  }
  if (!configuration_.scanAccessPreflight) {
    scanAfterPreflight(task, *gateGeneration, ScanAccessPreflightReport::empty());
    return;
  }
  // The report may arrive on another thread, so it goes through enterActorForScan, and the gate's
  // generation travels along for the step that releases it.
  configuration_.scanAccessPreflight(
      configuration_.rootPath, configuration_.exclusions, task->stop.get_token(),
      [weakActor = weak_from_this(), queue = queue_, task, gate = *gateGeneration](ScanAccessPreflightReport report) {
        enterActorForScan(weakActor, *queue, task,
                          [gate, report = std::move(report)](VolumeActor& actor, const std::shared_ptr<ScanTask>& scan) {
                            actor.scanAfterPreflight(scan, gate, report);
                          });
      });
}

void VolumeActor::scanAfterPreflight(const std::shared_ptr<ScanTask>& task, std::uint64_t gateGeneration,
                                     ScanAccessPreflightReport report) {
  // False when a newer scan has already put its own mark there. If scan 4's report arrives after
  // scan 5 started, the mark is 5, so it is left alone and no status is sent on behalf of scan 4.
  const bool accessCheckEnded = accessPreflightGeneration_ == task->generation;
  if (accessCheckEnded) {
    accessPreflightGeneration_.reset();
  }
  if (!isStillCurrent(*task)) {
    if (accessCheckEnded) {
      scheduleScanStatusDelivery(true);
    }
    // No probe was started, so this step has to give the gate back itself. The early return for an
    // incomplete check below does the same.
    rootMetadataPhysicalAccessGate_->release(gateGeneration);
    task->completion->finish();
    return;
  }
  // Stored before the status is scheduled, so that the delivery can already show the new report.
  coverage_.replaceAccessPreflightReport(report);
  scheduleScanStatusDelivery(true);
  if (report.requiresRetryBeforeRecursiveScan) {
    abandonScanBeforeEnumeration(task->generation, std::move(report), std::string(accessCheckIncompleteMessage));
    rootMetadataPhysicalAccessGate_->release(gateGeneration);
    task->completion->finish();
    return;
  }
  // From here the gate belongs to the probe's physical completion.
  probeRootMetadata(gateGeneration, task->stop.get_token(),
                    [weakActor = weak_from_this(), task](ScanIOResult<VolumeRootMetadataProbeResult> result) {
                      if (auto actor = weakActor.lock()) {
                        actor->scanAfterProbe(task, std::move(result));
                      } else {
                        task->completion->finish();
                      }
                    });
}

// The reply and the end of the physical read are separate events. A read that misses its deadline
// is answered without a value, while the gate stays taken until the read really ends; a new scan
// tried before then is abandoned in scanAfterEntry.
void VolumeActor::probeRootMetadata(std::optional<std::uint64_t> heldGateGeneration, std::stop_token stop,
                                    std::move_only_function<void(ScanIOResult<VolumeRootMetadataProbeResult>)> reply) {
  // A broker per probe: a read stuck past its deadline keeps only its own broker busy.
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(rootMetadataProbeTimeoutSeconds), clock_);
  // Holds the gate and the hook itself and does not touch the actor, which may be gone when a late
  // read ends.
  auto physicalCompletion = [gate = rootMetadataPhysicalAccessGate_, heldGateGeneration,
                             hook = hooks_.rootMetadataCompletion] {
    // Empty for a recovery's probe, which took no gate.
    if (heldGateGeneration) {
      gate->release(*heldGateGeneration);
    }
    if (hook) {
      hook();
    }
  };
  // The path and the reader are copied because the read runs off the queue, possibly after the
  // actor has gone.
  auto operation = [path = configuration_.rootPath, read = configuration_.rootMetadataReader](
                       const ScanIOControl& control) { return read(path, control); };
  // The queue is held until the answer is posted: the actor may be gone before the call returns.
  broker.performThen(std::move(stop), std::nullopt, std::move(physicalCompletion), std::move(operation), queue_,
                     std::move(reply));
}

// With a stat buffer the identity comes from the probe. Without one the identity already known is
// kept, and no stat buffer is returned. In both cases the given generation is stamped on the
// context.
ResolvedRootMetadata VolumeActor::resolveRootIdentity(
    const ScanIOResult<VolumeRootMetadataProbeResult>& probe, std::uint64_t generation) const {
  if (probe.hasValue() && probe.value().statBuffer) {
    const VolumeRootMetadataProbeResult& result = probe.value();
    return {{result.rootIdentity, generation}, result.statBuffer, result.rootIdentityEvidence};
  }
  SharedRootIdentity identity = filesystemMetadataContext_.rootIdentity;
  // The known identity may be one that cannot be used, for which make gives nothing; then an
  // identity made from the root path stands in.
  if (!CompletenessRootIdentity::make(identity->rawValue())) {
    identity = VolumeRootMetadataProbeResult::pathIdentity(configuration_.rootPath);
  }
  return {{identity, generation}, std::nullopt, FilesystemRootIdentityEvidence::make(identity, nullptr, std::nullopt)};
}

// Ends a scan that never listed anything; the live index is left as it is. It neither releases the
// gate nor finishes the task's completion: the callers do that where it applies.
void VolumeActor::abandonScanBeforeEnumeration(std::int64_t generation, ScanAccessPreflightReport report,
                                               std::string message) {
  if (accessPreflightGeneration_ == generation) {
    accessPreflightGeneration_.reset();
  }
  coverage_.replaceAccessPreflightReport(std::move(report));
  cancelFullRecovery();
  if (tier_ == VolumeTier::liveLocal) {
    stopWatch(message, true);
  }
  scanRunState_ = ScanRunState::abortedPartial;
  // Nothing new is published here, so coverage is given the last published version and no
  // progress.
  coverage_.finishInitialScan(ScanCompletion::failed(message), std::nullopt, false, index_.metadataCoverage(),
                              publication_.lastPublishedVersion());
  volumeActorLogger().notice("scan of a volume was not started: {}", logPublic(message));
  if (!isShuttingDown_) {
    broadcast(IndexUpdate::Kind::scanAborted, message);
  }
  scheduleScanStatusDelivery(true);
}

// Sets up all the state of a new scan in one queue turn, then starts the scanner directly or once
// the watch is running. The live index is not replaced yet.
void VolumeActor::scanAfterProbe(const std::shared_ptr<ScanTask>& task,
                                 ScanIOResult<VolumeRootMetadataProbeResult> probe) {
  if (!isStillCurrent(*task)) {
    task->completion->finish();
    return;
  }
  // The observations of the preflight are kept, and only the flag that asks for a retry is set.
  if (!probe.hasValue()) {
    abandonScanBeforeEnumeration(task->generation, ScanAccessPreflightReport{coverage_.accessPreflightReport().observations, true},
                                 std::string(rootCheckUnfinishedMessage));
    task->completion->finish();
    return;
  }
  const std::int64_t generation = task->generation;
  ResolvedRootMetadata resolved = resolveRootIdentity(probe, observationGeneration(generation));
  // The old context is kept on the task, because handleFinished puts it back if the scan ends
  // without replacing the previous tree.
  task->previousContext = std::exchange(filesystemMetadataContext_, resolved.context);

  auto namePool = std::make_shared<ScanComponentNamePool>();
  // A probe can answer without a stat buffer. The scan still runs then, but the root has no hard
  // link identity, no modification time and no device in the ledger.
  const FileStat* rootStat = resolved.statBuffer ? &*resolved.statBuffer : nullptr;
  const FilesystemMetadataCapturePolicy& policy = configuration_.filesystemMetadataCapturePolicy;
  SharedItemMetadata rootMetadata =
      policy.capturesAnyItem()
          ? FilesystemItemMetadata::capture(rootStat, configuration_.rootPath, NodeKind::directory,
                                            filesystemMetadataContext_.rootIdentity,
                                            filesystemMetadataContext_.observationGeneration)
          : nullptr;
  std::optional<HardlinkID> rootIdentity;
  if (rootStat != nullptr) {
    rootIdentity = HardlinkID{rootStat->device, rootStat->inode};
  }
  auto builder = std::make_unique<ScanBuilder>(configuration_.rootPath, std::nullopt, std::move(rootMetadata),
                                               rootIdentity, policy, namePool, std::nullopt);
  if (rootStat != nullptr) {
    builder->setRootModificationTime(rootStat->modificationTime);
  }
  // The builder belongs to initialScan_ from here until drop(), and RecoveryHost reports the first
  // scan as building for that time.
  initialScan_.begin(std::move(builder), generation);

  fullRecoveryRequests_.forgetLastTriggers();
  coverage_.beginInitialScan();
  initialIdentityReconciliationPending_ = false;
  publication_.resetAdaptivePacing();

  // The ledger starts empty for the new scan and shares the name pool with the builder.
  identities_ = VolumeIdentityLedger(rootStat != nullptr ? std::optional(rootStat->device) : std::nullopt, namePool,
                                     configuration_.rootPath, rootIdentity);

  // A first scan of a live volume starts the watch. A rescan does so only if the watch was
  // deferred, and neither does if a source already exists. So a rescan with nothing deferred goes
  // straight to startScanner.
  const bool startsWatch = !task->isRescan && tier_ == VolumeTier::liveLocal;
  const bool watchWaits = startsWatch || watch_.isDeferred();
  if (watchWaits && tier_ == VolumeTier::liveLocal && !watch_.source()) {
    // The scanner starts once the root is watched and has every folder watched before it lists
    // it, so it cannot miss a change, and the tree needs no walk of its own first.
    startWatchSource(
        watch_.takeStartEventID(),
        [weakActor = weak_from_this(), task, evidence = resolved.rootIdentityEvidence] {
          if (auto actor = weakActor.lock()) {
            actor->startScanner(task, evidence);
          } else {
            task->completion->finish();
          }
        },
        true);
    return;
  }
  startScanner(task, resolved.rootIdentityEvidence);
}

void VolumeActor::startScanner(const std::shared_ptr<ScanTask>& task, const FilesystemRootIdentityEvidence& evidence) {
  // Checked again because the watch may have taken a while to start, and a stop or a newer scan
  // may have come meanwhile.
  if (!isStillCurrent(*task)) {
    task->completion->finish();
    return;
  }
  const std::int64_t generation = task->generation;
  const FilesystemMetadataCapturePolicy& policy = configuration_.filesystemMetadataCapturePolicy;
  std::vector<std::string> priorityPaths;
  if (configuration_.scanPriorityPathsProvider) {
    priorityPaths = configuration_.scanPriorityPathsProvider();
  }
  Scanner scanner(configuration_.rootPath, configuration_.exclusions, std::move(priorityPaths),
                  observationGeneration(generation), policy, 1, clock_);
  // Gives the scanner the identity that the builder's root metadata was captured with, so both
  // carry the same one.
  scanner.metadataRootIdentityOverride = filesystemMetadataContext_.rootIdentity;
  scanner.expectedScanRootEvidence = evidence;
  letScannerWatchFolders(scanner);
  // Runs after the settings above and can override them. It has to come before events(), which
  // starts from the scanner as configured.
  if (hooks_.configureScanner) {
    hooks_.configureScanner(scanner);
  }
  const bool recordsMetrics =
      configuration_.pipelineDiagnosticsEnabledProvider && configuration_.pipelineDiagnosticsEnabledProvider();
  ScanEventStream stream = scanner.events(recordsMetrics);
  if (stream.metricsStore) {
    task->diagnosticsIdentifier = scanBufferDiagnosticsStore_.begin(ScanEventBufferDiagnosticKind::initial,
                                                                    stream.metricsStore);
    // Kept on the actor as well as on the task: afterScanEvents clears this copy only if no later
    // scan has put its own identifier here.
    activeDiagnosticsIdentifier_ = task->diagnosticsIdentifier;
  }
  // handleFinished reads the failure category from this store, as the completion event is not
  // asked for it.
  task->terminalResultStore = stream.terminalResultStore;
  pumpScanEvents(weak_from_this(), task, std::move(stream));
}

// Feeds the stream to handleScanEvent on the queue and closes the scan when the stream ends. Both
// callbacks hold the actor weakly, so a running scan does not keep it alive.
void VolumeActor::pumpScanEvents(std::weak_ptr<VolumeActor> weakActor, std::shared_ptr<ScanTask> task,
                                 ScanEventStream stream) {
  auto actor = weakActor.lock();
  if (!actor) {
    task->completion->finish();
    return;
  }
  std::stop_token stop = task->stop.get_token();
  ScanEventPump::start(
      std::move(stream), actor->queue_, std::move(stop),
      [weakActor, task](ScanEvent& event) {
        auto current = weakActor.lock();
        return current && current->handleScanEvent(task, event);
      },
      actor->hooks_.scanEvent,
      [weakActor, task] {
        if (auto current = weakActor.lock()) {
          current->afterScanEvents(*task);
        }
        // Outside the check, so the completion is finished even without an actor, and last, so
        // that whoever waits for it finds the builder dropped and the diagnostics closed.
        task->completion->finish();
      });
}

// Refuses events of an older scan or after shutdown. A requested stop is not checked, unlike in
// isStillCurrent, so a stopped scan can still deliver its final completion to handleFinished.
bool VolumeActor::handleScanEvent(const std::shared_ptr<ScanTask>& task, ScanEvent& event) {
  if (isShuttingDown_ || scanGeneration_ != task->generation) {
    return false;
  }
  const bool isTerminal = std::holds_alternative<ScanCompletion>(event);
  // Any event but the final one shows that the scanner got past the root, which ends the
  // handshake. If a rescan's first event is already a failed completion, the handshake stays
  // pending and handleFinished keeps the previous tree.
  if (!isTerminal && initialScan_.endRootIdentityHandshake()) {
    if (task->isRescan) {
      // The first publication of a rescan replaces the previous tree with the new one.
      publication_.advanceIndexVersion();
      (void)publishIfNeeded(false);
      if (!isShuttingDown_) {
        broadcast(IndexUpdate::Kind::scanBatch, std::nullopt);
      }
    }
  }
  if (auto* records = std::get_if<std::vector<ScanRecord>>(&event)) {
    handleScanBatch(*records);
  } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
    initialScan_.addSuccessfulSeals(handleDirectoryCompletions(*completions));
  } else if (const auto* update = std::get_if<ScanUnreadableUpdate>(&event)) {
    coverage_.recordInitialScanUnreadable(*update);
  } else if (const auto* progress = std::get_if<ScanProgress>(&event)) {
    handleProgress(*progress);
  } else if (const auto* completion = std::get_if<ScanCompletion>(&event)) {
    handleFinished(*task, *completion);
  }
  return true;
}

void VolumeActor::handleScanBatch(std::vector<ScanRecord>& records) {
  coverage_.recordInitialScanRecords(records);
  if (initialScan_.builder()) {
    // A true result means identities are left to settle; the mark stays set for the rest of the
    // scan and leads to a recovery at its end.
    if (recordInitialScanIdentities(records)) {
      initialIdentityReconciliationPending_ = true;
    }
    initialScan_.sampleMutableNodeShells();
  }
  if (!initialScan_.isRootIdentityHandshakePending()) {
    recordIndexMutation();
  }
}

// A minimum below 1, negative values included, makes every folder worth sealing. With a minimum of
// 500, a folder standing for 499 nodes is left open and one with 500 is sealed.
bool VolumeActor::worthSealing(const ScanDirectoryCompletion& completion) const {
  const std::int64_t minimumSealWork = std::max<std::int64_t>(0, configuration_.scanBuilderMinimumSealWork);
  return minimumSealWork < 1 || completion.representedNodeCount >= minimumSealWork;
}

// Used for a recovery's builder. Unlike handleDirectoryCompletions it asks for no fence and counts
// nothing.
void VolumeActor::sealCompletedDirectories(ScanBuilder& builder,
                                           const std::vector<ScanDirectoryCompletion>& completions) const {
  for (const ScanDirectoryCompletion& completion : completions) {
    if (worthSealing(completion)) {
      (void)builder.completeDirectory(completion.path, completion.filesystemIdentity);
    }
  }
}

std::int64_t VolumeActor::handleDirectoryCompletions(const std::vector<ScanDirectoryCompletion>& completions) {
  std::int64_t sealed = 0;
  ScanBuilder* builder = initialScan_.builder();
  if (!builder) {
    return sealed;
  }
  for (const ScanDirectoryCompletion& completion : completions) {
    // A fence marks a path that was changed while the scan ran, as applyReconciliation records it,
    // so the scanner's completion is not used to seal that folder.
    if (initialScan_.overlay().isFenced(completion.path) || !worthSealing(completion)) {
      continue;
    }
    // A seal counts only if it visited at least one shell; a successful one that visited none is
    // left out of the number.
    if (builder->completeDirectory(completion.path, completion.filesystemIdentity) &&
        builder->lastSealShellVisitCount() > 0) {
      sealed += 1;
    }
  }
  return sealed;
}

void VolumeActor::handleProgress(const ScanProgress& progress) {
  initialScan_.setProgress(progress);
  // The progress is stored in any case, but coverage follows it only while the run state says the
  // scan is running.
  if (scanRunState_ == ScanRunState::scanning) {
    coverage_.updateInitialScan(progress, publication_.lastPublishedVersion());
  }
  if (!initialScan_.isRootIdentityHandshakePending()) {
    recordIndexMutation();
  }
  if (!isShuttingDown_) {
    broadcast(IndexUpdate::Kind::scanBatch, std::nullopt, {progress.currentPath}, progress);
  }
  // Not immediate, unlike the calls at the start and end of a scan, because progress can arrive
  // often.
  scheduleScanStatusDelivery(false);
}

// Handles the scan's last event. The order is strict: publish from the builder, read the pending
// marks, drop the builder, settle coverage, and only then set the run state and tell listeners.
void VolumeActor::handleFinished(const ScanTask& task, const ScanCompletion& completion) {
  if (scanGeneration_ != task.generation) {
    return;
  }
  const std::optional<ScanTerminalResult> terminal =
      task.terminalResultStore ? task.terminalResultStore->storedResult() : std::nullopt;
  const bool rootIdentityChanged = terminal && terminal->failureCategory == ScanFailureCategory::rootIdentityChanged;
  // True if the root turned out to be another one, or if the scan ended before the handshake did.
  // In both cases the tree being built must not replace the one shown.
  const bool keepsPreviousTree = rootIdentityChanged || initialScan_.isRootIdentityHandshakePending();
  if (keepsPreviousTree) {
    if (task.previousContext) {
      filesystemMetadataContext_ = *task.previousContext;
    }
    // The builder is dropped below without being published.
  } else {
    // Has to come before drop(), since the builder still holds what is being published.
    recordIndexMutation();
    (void)publishIfNeeded(true);
  }
  // Both marks are read before drop() and the resets below, and kept for the choice of recovery
  // further down.
  const bool overlayLatched = initialScan_.overlay().recoveryLatched();
  const bool identitiesPending = initialIdentityReconciliationPending_;
  initialScan_.drop();
  identities_.scanFinished();
  const bool recoveryPending = overlayLatched || identitiesPending;
  // Reads the progress, so it has to come before resetProgress().
  coverage_.finishInitialScan(completion, initialScan_.progress(), recoveryPending, index_.metadataCoverage(),
                              publication_.lastPublishedVersion());
  if (keepsPreviousTree) {
    (void)publishIfNeeded(false);
  }
  initialScan_.resetProgress();
  initialIdentityReconciliationPending_ = false;

  IndexUpdate::Kind kind = IndexUpdate::Kind::scanAborted;
  std::optional<std::string> reason;
  switch (completion.kind) {
    case ScanCompletion::Kind::completed:
      scanRunState_ = ScanRunState::complete;
      streams_->changeJournal().reset();
      kind = IndexUpdate::Kind::scanComplete;
      targetedRescans_.ensureTargetedRescanLoop();
      if (recoveryPending) {
        // Only a latched overlay names a trigger. Identities left to settle ask for a recovery
        // without one.
        fullRecovery_.requestInitialScanRecovery(
            overlayLatched ? std::optional(WatchRecoveryTrigger::initialMutationFenceOverflow) : std::nullopt);
        // The scan is not called complete yet: listeners get a batch update with a reason, and
        // installTree sends scanComplete once the recovery has finished the job.
        kind = IndexUpdate::Kind::scanBatch;
        reason = std::string(mutationRecoveryPendingReason);
      } else if (tier_ == VolumeTier::liveLocal) {
        // Not scheduled while a recovery is pending, because installTree schedules it for the tree
        // that replaces this one.
        ownerPasses_.scheduleOwnerNaming(index_.root());
      }
      break;
    case ScanCompletion::Kind::cancelled:
      scanRunState_ = ScanRunState::abortedPartial;
      break;
    case ScanCompletion::Kind::failed:
      scanRunState_ = ScanRunState::abortedPartial;
      reason = completion.reason;
      break;
  }
  volumeActorLogger().info("scan generation {} ended {}", logPublic(task.generation),
                           logPublic(scanRunState_ == ScanRunState::complete ? "complete" : "aborted"));
  if (!isShuttingDown_) {
    broadcast(kind, std::move(reason));
  }
  scheduleScanStatusDelivery(true);
  if (scanRunState_ == ScanRunState::complete) {
    livenessProbe_.startLivenessProbe();
  }
}

// Runs when the stream has ended, with or without a completion event, so it also covers a scan
// that handleFinished never saw.
void VolumeActor::afterScanEvents(const ScanTask& task) {
  if (task.diagnosticsIdentifier) {
    ScanEventBufferDiagnosticState state = ScanEventBufferDiagnosticState::failed;
    // Asked first, because the run state may already belong to a newer scan and would then give
    // this one the wrong result.
    if (task.stop.stop_requested() || scanGeneration_ != task.generation) {
      state = ScanEventBufferDiagnosticState::cancelled;
    } else if (scanRunState_ == ScanRunState::complete) {
      state = ScanEventBufferDiagnosticState::completed;
    }
    scanBufferDiagnosticsStore_.finish(task.diagnosticsIdentifier, state);
    if (activeDiagnosticsIdentifier_ == task.diagnosticsIdentifier) {
      activeDiagnosticsIdentifier_.reset();
    }
  }
  finishScanBuilding(task.generation);
}

void VolumeActor::finishScanBuilding(std::int64_t generation) {
  // If scan 4 ends while scan 5 is building, 4 does not match and the builder of scan 5 is left
  // alone. After handleFinished has dropped the builder, this second drop covers only streams that
  // ended early.
  if (generation == scanGeneration_) {
    initialScan_.drop();
  }
  // A request made while the scan ran waited for it.
  if (scanRunState_ == ScanRunState::complete && fullRecoveryRequests_.isRequested()) {
    fullRecovery_.requestFullRecovery(std::nullopt);
  }
}

}  // namespace quorrel
