/*
 * Turns the volume actor's snapshots into viewer state and decides when a published tree replaces
 * the one shown. The first snapshot is applied at once; a later one yields at most one
 * IndexUpdate, which is buffered in pacing_, and applyFlushedUpdate carries out the updates that
 * come out of the buffer. Scan status goes straight through applyActorStatus, so state and
 * coverage can move before the tree does. adoptPublishedSnapshot takes a tree only if its version
 * exceeds both snapshotIndexVersion and discardedSnapshotVersionFloor. When a new scan begins,
 * scanStateDidChange drops the tree and what was derived from it before the new figures are set.
 */
#include <algorithm>
#include <map>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/ComputeExecutor.h"

// How scan data enters a viewer model: presentation snapshots and statuses of the volume actor,
// the one index update each snapshot stands for, and the adoption of published trees.
namespace quorrel {
namespace {

// What the status line says of each recovery trigger. The system's own event names are those of
// this platform; the codes are the actor's.
const std::map<WatchRecoveryTrigger, std::string_view>& recoveryTriggerTexts() {
  // Built on the first call and never deleted, so the returned reference and the views in it stay
  // valid even while other statics are being destroyed at exit.
  static const auto* const texts = new std::map<WatchRecoveryTrigger, std::string_view>{
      {WatchRecoveryTrigger::watchEnabledReconciliation, "Watch was enabled after snapshot mode"},
      {WatchRecoveryTrigger::initialMutationFenceOverflow, "initial Watch history reached its 128 MB safety limit"},
      {WatchRecoveryTrigger::sourceBufferOverflow,
       "the file-system events callback buffer reached its 128 MB safety limit"},
      {WatchRecoveryTrigger::deliveryBufferOverflow,
       "the file-system events delivery buffer reached its 128 MB safety limit"},
      {WatchRecoveryTrigger::legacyClientBufferOverflow, "the legacy file-system events client buffer overflowed"},
      {WatchRecoveryTrigger::kernelDropped, "the system reported dropped file-system events"},
      {WatchRecoveryTrigger::userDropped, "the system reported dropped user-space events"},
      {WatchRecoveryTrigger::eventIDsWrapped, "the system's file-system event identifiers wrapped"},
      {WatchRecoveryTrigger::recoveryReplayOverflow, "changes exceeded the recovery replay limit"},
      {WatchRecoveryTrigger::targetedScopeOverflow, "too many targeted recovery scopes were pending"},
      {WatchRecoveryTrigger::targetedRecoveryFailed, "a targeted recovery could not complete"},
  };
  return *texts;
}

// An activity other than the two recoveries, or none at all, gives nullopt, which applyActorStatus
// reads as "no recovery running".
std::optional<ViewerRecoveryActivity> viewerRecoveryActivityOf(std::optional<VolumeScanActivity> scanActivity) {
  if (scanActivity == VolumeScanActivity::fullRecovery) {
    return ViewerRecoveryActivity::full;
  }
  if (scanActivity == VolumeScanActivity::targetedRecovery) {
    return ViewerRecoveryActivity::targeted;
  }
  return std::nullopt;
}

}  // namespace

// Without a last revision in the intake there is no earlier state to compare with, so the first
// snapshot sets the state directly and makes no IndexUpdate. Every later snapshot goes through
// applyPresentationUpdate.
void ViewerViewModel::applyPresentation(const VolumePresentationSnapshot& snapshot) {
  if (presentationIntake_.lastPresentationRevision()) {
    applyPresentationUpdate(snapshot);
    return;
  }
  const VolumeStatusPresentationSnapshot& status = snapshot.status;
  presentationIntake_.takePresentation(status);
  // Must come before adoptInitialSnapshot, which reads the scan state and progress set here. A
  // status that starts a scan also discards the current tree, so a tree adopted earlier would be
  // lost.
  applyActorStatus(status.scanStatus);
  if (!status.isAvailable) {
    volumeUnavailableReason = status.unavailableReason.value_or(std::string(volumeNotMonitoredText));
  }
  if (status.scanStatus.initialScanState == VolumeScanState::complete) {
    lastScanCompletedAt = status.scanStatus.coverage ? status.scanStatus.coverage->completedAt() : std::nullopt;
  }
  adoptInitialSnapshot();
  changeLog_.appendChangeJournal(snapshot.changes);
}

// Splits a later snapshot in two: what concerns the tree is buffered as an IndexUpdate, what
// concerns the status is applied now. If the intake returns no step, the whole snapshot is
// skipped, its change journal included.
void ViewerViewModel::applyPresentationUpdate(const VolumePresentationSnapshot& snapshot) {
  const VolumeStatusPresentationSnapshot& status = snapshot.status;
  // Read before applyActorStatus can overwrite isSnapshotTier. indexUpdate needs the old value to
  // notice the moment a live volume falls back to snapshot mode.
  const bool snapshotTier = *isSnapshotTier;
  const std::optional<ViewerPresentationIntake::Step> step = presentationIntake_.takePresentation(status);
  if (!step) {
    return;
  }
  const bool statusMoved = step->statusMoved;
  if (std::optional<IndexUpdate> update = indexUpdate(snapshot, step->stateChanged, snapshotTier)) {
    pacing_.bufferIndexUpdate(std::move(*update));
  }
  if (statusMoved) {
    applyActorStatus(status.scanStatus);
  } else {
    // Without it, every completeness read after a live change would find the coverage of an older
    // tree and call the evidence unavailable.
    adoptRestampedCoverage(status.scanStatus);
  }
  changeLog_.appendChangeJournal(snapshot.changes);
}

// Takes over a coverage that differs from the one shown only by a higher version. With version 7
// shown, a version 9 of the same source, outcome and completion time is adopted, while another
// version 7, or a 9 with a different completion time, is left to applyActorStatus.
void ViewerViewModel::adoptRestampedCoverage(const VolumeActorScanStatus& status) {
  const std::optional<ScanCoverageSnapshot>& shown = *scanCoverage;
  if (!status.coverage || !shown || status.coverage->publishedVersion() <= shown->publishedVersion() ||
      status.coverage->source() != shown->source() || status.coverage->outcome() != shown->outcome() ||
      status.coverage->completedAt() != shown->completedAt()) {
    return;
  }
  scanCoverage = status.coverage;
  // The intake is told as well, so that its record of the coverage keeps step with the one shown.
  presentationIntake_.restampCoverage(status.coverage);
}

// Picks the one update a snapshot stands for, by rank: an unavailable volume first, then the loss
// of live updates, then the scan state. The lower ranks are not reported beside a higher one.
// nullopt means there is nothing for the tree side to do.
std::optional<IndexUpdate> ViewerViewModel::indexUpdate(const VolumePresentationSnapshot& snapshot, bool stateChanged,
                                                        bool snapshotTier) const {
  const VolumeStatusPresentationSnapshot& status = snapshot.status;
  const VolumeActorScanStatus& scan = status.scanStatus;
  auto make = [&](IndexUpdate::Kind kind, std::optional<std::string> reason) {
    IndexUpdate update;
    update.kind = kind;
    update.progress = scan.progress;
    update.reason = std::move(reason);
    update.revision = status.revision;
    update.indexVersion = status.publishedVersion;
    return update;
  };
  // The floor counts as well because snapshotIndexVersion drops to 0 when a tree is discarded.
  // With version 0 shown and a floor of 15, a published version 15 is old and 16 is new.
  const bool newerTree = status.publishedVersion > std::max(*snapshotIndexVersion, discardedSnapshotVersionFloor);
  if (!status.isAvailable) {
    return make(IndexUpdate::Kind::volumeShutdown, status.unavailableReason);
  }
  // Holds only for the change from live to snapshot tier and only with a reason given. A volume
  // already in snapshot tier goes on to the scan state below.
  if (!snapshotTier && scan.tier == VolumeTier::snapshot && scan.degradationReason) {
    return make(IndexUpdate::Kind::streamDegraded, scan.degradationReason);
  }
  switch (scan.initialScanState) {
    case VolumeScanState::scanning:
      return newerTree ? std::optional(make(IndexUpdate::Kind::scanBatch, std::nullopt)) : std::nullopt;
    case VolumeScanState::complete:
      // Entering the complete state is reported even without a newer tree, since the end of the
      // scan matters in itself. Once complete, only a newer tree is worth an update, and it counts
      // as a live change.
      if (stateChanged) {
        return make(IndexUpdate::Kind::scanComplete, std::nullopt);
      }
      return newerTree ? std::optional(make(IndexUpdate::Kind::fsEventDelta, std::nullopt)) : std::nullopt;
    case VolumeScanState::aborted:
      if (stateChanged) {
        return make(IndexUpdate::Kind::scanAborted, scan.coverage ? scan.coverage->failureReason() : std::nullopt);
      }
      return std::nullopt;
    case VolumeScanState::idle: return std::nullopt;
  }
  return std::nullopt;
}

// Applies tier, coverage and scan state from an actor status, whether it came with a snapshot or
// from refreshScanCoverage. The tree itself is not adopted here, but a status that starts a new
// scan discards it.
void ViewerViewModel::applyActorStatus(const VolumeActorScanStatus& status) {
  // Noted before the intake can turn the status down, so a live tier is remembered even from a
  // status that is otherwise ignored.
  if (status.tier == VolumeTier::liveLocal) {
    hasEverEnabledWatch = true;
  }
  if (!presentationIntake_.adoptActorStatus(status)) {
    return;
  }
  scanCoverage = status.coverage;
  // While a scan runs, its count is still growing, so the coverage's unreadable count is taken
  // only outside the scanning state.
  if (status.coverage && status.coverage->bestKnownProgress() && status.initialScanState != VolumeScanState::scanning) {
    unreadableCount = status.coverage->bestKnownProgress()->unreadableCount;
  }
  // Set before the switch below, because scanStateDidChange reads it to decide whether
  // hasEverEnabledWatch is forgotten.
  isSnapshotTier = status.tier == VolumeTier::snapshot;
  degradationReason = *isSnapshotTier ? status.degradationReason : std::nullopt;
  liveUpdatesPaused = *isSnapshotTier && status.liveUpdatesPaused;

  const std::optional<RecoveryActivity> recovery = viewerRecoveryActivityOf(status.scanActivity);
  // A recovery on top of a complete scan leaves the viewer in the complete state with its tree in
  // place. Its progress goes to recoveryProgress, not scanProgress, and the early return keeps the
  // reset below from wiping it.
  if (status.initialScanState == VolumeScanState::complete && recovery) {
    scanState = ScanState::complete;
    scanFailureReason = std::nullopt;
    recoveryActivity = recovery;
    recoveryTriggers = status.recoveryTriggers;
    recoveryProgress = status.progress;
    return;
  }
  recoveryActivity = std::nullopt;
  recoveryTriggers = std::vector<WatchRecoveryTrigger>{};
  recoveryProgress = std::nullopt;
  switch (status.initialScanState) {
    // An idle volume is shown as scanning too. The tree is discarded only on entering that state,
    // so repeated statuses of one scan merely move the progress on.
    case VolumeScanState::idle:
    case VolumeScanState::scanning:
      if (*scanState != ScanState::scanning) {
        scanStateDidChange();
      }
      scanProgress = status.progress;
      break;
    case VolumeScanState::aborted:
      scanState = ScanState::aborted;
      scanFailureReason = status.coverage ? status.coverage->failureReason() : std::nullopt;
      scanProgress = std::nullopt;
      break;
    case VolumeScanState::complete:
      scanState = ScanState::complete;
      scanFailureReason = std::nullopt;
      scanProgress = std::nullopt;
      break;
  }
}

// Asks the actor for its status and feeds the reply to applyActorStatus. Only the latest request
// counts: a new call, or scanStateDidChange, cancels the one before, and its reply is then dropped
// by the token check.
void ViewerViewModel::refreshScanCoverage() {
  if (!volumeActor) {
    return;
  }
  if (scanCoverageRefreshTask) {
    scanCoverageRefreshTask->cancel();
  }
  const ViewerTask task;
  scanCoverageRefreshTask = task;
  volumeActor->scanStatus(services_.mainQueue,
                          [self = weakRef(), token = task.token()](VolumeActorScanStatus status) {
                            if (token.stop_requested()) {
                              return;
                            }
                            if (auto model = self.lock()) {
                              model->applyActorStatus(status);
                            }
                          });
}

// Carries out one buffered update in a fixed order: state fields first, then the tree, then
// whatever needs both, such as analytics, selection and the growth baseline. lastUpdateTick rises
// by at most one per call, and stays put when a batch, delta or rescan brought no new tree.
void ViewerViewModel::applyFlushedUpdate(const IndexUpdate& update) {
  using Kind = IndexUpdate::Kind;
  switch (update.kind) {
    case Kind::scanBatch:
      if (*scanState != ScanState::scanning) {
        scanStateDidChange();
      }
      scanProgress = update.progress;
      if (update.progress) {
        // During a scan the count shown is the number of files seen so far, not that of the
        // partial tree. For this reason adoptPublishedSnapshot is asked below to keep it.
        snapshotFileCount = update.progress->filesSeen;
      }
      refreshScanCoverage();
      break;
    case Kind::scanComplete:
      scanState = ScanState::complete;
      pacing_.scanDidComplete();
      scanFailureReason = std::nullopt;
      unreadableCount = scanProgress->has_value() ? (*scanProgress)->unreadableCount : 0;
      lastScanCompletedAt = services_.currentDate();
      sampleCapacity(CapacitySampleReason::scanCompleted);
      changeLog_.clear();
      refreshScanCoverage();
      break;
    case Kind::scanAborted:
      scanState = ScanState::aborted;
      scanFailureReason = update.reason;
      refreshScanCoverage();
      break;
    // These kinds carry no state of their own; their effect is the adoption of the newer tree
    // below.
    case Kind::fsEventDelta:
    case Kind::targetedRescan: break;
    case Kind::streamDegraded:
      isSnapshotTier = true;
      degradationReason = update.reason.value_or(std::string(liveUpdatesUnavailableText));
      break;
    case Kind::volumeShutdown:
      volumeUnavailableReason = update.reason.value_or(std::string(volumeNotMonitoredText));
      break;
  }

  const bool adopted = adoptPublishedSnapshot(update.kind == Kind::scanBatch);
  const bool terminal = update.kind == Kind::scanComplete || update.kind == Kind::scanAborted;
  // With no new tree at the end of a scan, the count may still be the scan's running figure. If
  // 5000 files were seen but the tree shown holds 4800, the count becomes 4800.
  if (terminal && !adopted && snapshotRoot->has_value()) {
    snapshotFileCount = (*snapshotRoot)->fileCount();
  }
  // Recorded once the ending scan's tree is taken in, so a completion reports the finished figures.
  if (update.kind == Kind::scanComplete) {
    recordScanFinishedAnalytics(AnalyticsEvent::ScanOutcome::completed, ScanState::complete);
  } else if (update.kind == Kind::scanAborted) {
    recordScanFinishedAnalytics(AnalyticsEvent::ScanOutcome::userAborted, ScanState::aborted);
  }
  // A completion that brought no newer tree still proves what the tree shown lacks.
  if (*scanState == ScanState::complete && snapshotRoot->has_value()) {
    navigation_.revalidateSelection(**snapshotRoot, false);
  }
  if (update.kind == Kind::scanComplete) {
    growthBaseline_.makeAutomaticBaselineIfNeeded();
    investigation_.refreshInvestigationQuery(true);
    lastUpdateTick = *lastUpdateTick + 1;
  } else if (terminal || update.kind == Kind::streamDegraded || update.kind == Kind::volumeShutdown || adopted) {
    lastUpdateTick = *lastUpdateTick + 1;
  } else {
    return;
  }
  if (adopted) {
    warmVisualizationsForNewTree();
  }
}

// Pulls the actor's latest tree and shows it if it is newer and of the scan the intake follows.
// The version is compared again here because the actor is asked for its current tree, not for the
// one the update was made from. False means that nothing was changed; the caller does the warm-up
// after a true.
bool ViewerViewModel::adoptPublishedSnapshot(bool keepScanFileCount) {
  if (!volumeActor) {
    return false;
  }
  std::optional<PublishedIndexSnapshot> published = volumeActor->publishedIndexSnapshot();
  if (!published || published->version <= std::max(*snapshotIndexVersion, discardedSnapshotVersionFloor)) {
    return false;
  }
  if (const std::optional<std::int64_t> generation = presentationIntake_.scanGeneration();
      generation && *generation != published->scanGeneration) {
    return false;  // a tree of another scan is never shown, however new
  }
  // Size and count are read before the tree is moved into showTree.
  const std::int64_t totalBytes = published->storage.size();
  const std::int64_t fileCount = published->storage.fileCount();
  showTree(std::move(published->storage));
  snapshotIndexVersion = published->version;
  discardedSnapshotVersionFloor = std::max(discardedSnapshotVersionFloor, published->version);
  snapshotTotalBytes = totalBytes;
  if (!keepScanFileCount) {
    snapshotFileCount = fileCount;
  }
  // The steps from here on work on the tree just shown and its version, so they have to follow
  // both assignments.
  navigation_.revalidateSelection(**snapshotRoot, false);
  investigation_.refreshInvestigationQuery(false);
  completenessEvidence_.refreshCompletenessIdentity();
  refreshEarliestPlausibleModificationDate();
  ++completedSnapshotPullCount;
  return true;
}

// Shows a tree handed in directly. Unlike adoptPublishedSnapshot, it checks neither version nor
// scan generation and starts the warm-up itself, so the caller answers for the tree being the
// right one.
void ViewerViewModel::adoptSnapshot(IndexNode root, std::uint64_t version) {
  snapshotTotalBytes = root.size();
  snapshotFileCount = root.fileCount();
  showTree(std::move(root));
  snapshotIndexVersion = version;
  navigation_.revalidateSelection(**snapshotRoot, false);
  investigation_.refreshInvestigationQuery(false);
  completenessEvidence_.refreshCompletenessIdentity();
  refreshEarliestPlausibleModificationDate();
  warmVisualizationsForNewTree();
}

void ViewerViewModel::adoptInitialSnapshot() {
  adoptPublishedSnapshot(*scanState == ScanState::scanning && scanProgress->has_value());
  if (snapshotRoot->has_value()) {
    lastUpdateTick = *lastUpdateTick + 1;
    warmVisualizationsForNewTree();
  }
}

// Swaps the tree shown; nullopt clears it. The copy taken first holds on to the old tree, so the
// assignment does not free it here and the posted task can release it on the executor.
void ViewerViewModel::showTree(std::optional<IndexNode> root) {
  std::optional<IndexNode> replaced = *snapshotRoot;
  snapshotRoot = std::move(root);
  if (replaced) {
    // Freeing the last reference to a large tree takes milliseconds the main queue cannot spare.
    ComputeExecutor::shared().post([replaced = std::move(replaced)] {});
  }
}

void ViewerViewModel::warmVisualizationsForNewTree() {
  if (requests_) {
    requests_->warmVisualization(*this, TreemapRequestPriority::background);
    requests_->scheduleVisualizationWarmup(*this);
  }
}

// Cancels and clears everything computed from the current tree, then the tree itself. The
// pipelines are stopped first, so they are not left working for a tree that is gone.
void ViewerViewModel::discardSnapshotDerivedState() {
  resetVisualizationWarmup();
  treemapPipeline.cancel();
  deltaTreemap_.cancelDeltaTreemap(DeltaTreemapState{});
  requestBookkeeping.latestTreemapRequestBaseKey.reset();
  requestBookkeeping.lastDeltaTreemapBaselineRevisionID.reset();
  sunburstPipeline.cancel();
  iciclePipeline.cancel();
  leaderboardPipeline.cancel();
  setLeaderboardRows(std::nullopt);
  heatmapPipeline.cancel();
  setHeatmapModel(std::nullopt);
  // Has to precede the reset to 0 below. With version 12 shown and a floor of 9, the floor becomes
  // 12, so version 12 cannot come back and 13 can; reading the version after the reset would leave
  // the floor at 9.
  discardedSnapshotVersionFloor = std::max(discardedSnapshotVersionFloor, *snapshotIndexVersion);
  showTree(std::nullopt);
  snapshotIndexVersion = 0;
  snapshotFileCount = 0;
  snapshotTotalBytes = 0;
  clearRenders();
  if (earliestPlausibleModificationTask) {
    earliestPlausibleModificationTask->cancel();
    earliestPlausibleModificationTask.reset();
  }
  scanEarliestPlausibleModificationDate = std::nullopt;
}

// Resets the viewer for a new scan and enters the scanning state. It does not touch scanProgress
// itself: both callers here assign it right afterwards. They also call it only when the state is
// not yet scanning, since a second call would discard the new scan's tree.
void ViewerViewModel::scanStateDidChange() {
  // Growth colouring asked for of the discarded tree waits for the new scan to complete.
  const bool coloursGrowth = requestBookkeeping.latestTreemapRequestBaseKey &&
                             requestBookkeeping.latestTreemapRequestBaseKey->semanticColorMode ==
                                 SemanticColorMode::growthDelta;
  // A reply still under way would bring the old scan's coverage back after it is cleared below.
  if (scanCoverageRefreshTask) {
    scanCoverageRefreshTask->cancel();
    scanCoverageRefreshTask.reset();
  }
  completenessEvidence_.stop();
  discardSnapshotDerivedState();
  completenessEvidence_.cancelRefresh();
  completenessEvidence_.clearCompletenessEvidence();
  if (*isSnapshotTier) {
    hasEverEnabledWatch = false;
  }
  scanState = ScanState::scanning;
  recoveryActivity = std::nullopt;
  recoveryTriggers = std::vector<WatchRecoveryTrigger>{};
  recoveryProgress = std::nullopt;
  analytics_.scanDidRestart();
  pacing_.scanDidRestart();
  scanFailureReason = std::nullopt;
  unreadableCount = 0;
  scanCoverage = std::nullopt;
  lastScanCompletedAt = std::nullopt;
  investigation_.scanDidRestart();
  ageSizeAnalysisPipeline.cancel();
  clearAgeSizeAnalysis();
  // Replaces the empty state that discardSnapshotDerivedState has just set, so this call has to
  // come after it.
  deltaTreemap_.cancelDeltaTreemap(coloursGrowth ? DeltaTreemapState{DeltaTreemapState::WaitingForScan{}}
                                                 : DeltaTreemapState{});
  capacity_.stopFreeSpaceGrowth();
}

// Joins the trigger texts with "; " in the order held, or gives nullopt for an empty list.
// kernelDropped followed by userDropped reads "the system reported dropped file-system events; the
// system reported dropped user-space events". A trigger without a text appears as its raw code.
std::optional<std::string> ViewerViewModel::recoveryTriggerSummary() const {
  if (recoveryTriggers->empty()) {
    return std::nullopt;
  }
  std::string summary;
  for (const WatchRecoveryTrigger trigger : *recoveryTriggers) {
    if (!summary.empty()) {
      summary += "; ";
    }
    const auto text = recoveryTriggerTexts().find(trigger);
    summary += text != recoveryTriggerTexts().end() ? text->second : rawValue(trigger);
  }
  return summary;
}

void ViewerViewModel::recordScanFinishedAnalytics(AnalyticsEvent::ScanOutcome outcome, ScanState state) {
  analytics_.recordScanFinished(outcome, state, *scanProgress,
                                {snapshotRoot->has_value(), *snapshotFileCount, *snapshotTotalBytes, *unreadableCount});
}

}  // namespace quorrel
