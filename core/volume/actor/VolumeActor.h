#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <sys/stat.h>
#include <string>
#include <type_traits>
#include <vector>

#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/volume/records/WatchPerformanceSnapshot.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/ScanFilesystemBoundaryObservation.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"
#include "core/index/Index.h"
#include "core/index/builder/ScanBuilder.h"
#include "core/index/metadata/FileIdentityRegistry.h"
#include "core/index/metadata/FilesystemMetadataContext.h"
#include "core/index/metadata/FilesystemMetadataLookup.h"
#include "core/index/tree/PublishedRootSlot.h"
#include "core/scanner/ScanEventStream.h"
#include "core/coverage/records/ScanFilesystemBoundaryCoverage.h"
#include "core/scanner/ScanIOResult.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/scanner/ScanUnreadableUpdate.h"
#include "core/volume/actor/InitialScanBuild.h"
#include "core/volume/actor/RootMetadataPhysicalAccessGate.h"
#include "core/volume/actor/ScanPublishCadence.h"
#include "core/volume/actor/TaskCompletion.h"
#include "core/volume/actor/VolumeActorConfiguration.h"
#include "core/volume/actor/VolumeCoverageCollector.h"
#include "core/volume/actor/VolumeFullRecovery.h"
#include "core/volume/actor/VolumeFullRecoveryRequests.h"
#include "core/volume/actor/VolumeIdentityLedger.h"
#include "core/volume/actor/VolumeLiveWatch.h"
#include "core/volume/actor/VolumeLivenessProbe.h"
#include "core/volume/actor/VolumeOwnerPasses.h"
#include "core/volume/actor/VolumePublicationCadence.h"
#include "core/volume/actor/VolumeStatusDelivery.h"
#include "core/volume/actor/VolumeTargetedRescanQueue.h"
#include "core/volume/actor/VolumeTargetedRescans.h"
#include "core/volume/actor/VolumeWatchBatch.h"
#include "core/volume/records/VolumeScanActivity.h"
#include "core/volume/delta/BoundedFSDeltaAccumulator.h"
#include "core/volume/records/WatchRecoveryTrigger.h"
#include "core/volume/diagnostics/VolumeScanBufferDiagnosticsStore.h"
#include "core/volume/records/VolumeTargetedRescanOutcome.h"
#include "core/volume/records/VolumePresentationSnapshot.h"
#include "core/volume/streams/VolumeUpdateStreams.h"
#include "core/volume/watch/FSEventSource.h"
#include "core/volume/watch/FSEventStreamEvent.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Reply.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {

// The owner of one scan root's live index: it scans the root into a tree, publishes numbered
// versions of it that readers take without waiting, and tells the app what it is doing.
//
// All its state lives on its own serial queue. Public operations post there and post their answer
// to the caller's queue (or, for callers that may block, fulfil a future); the three published
// reads take only the published slot's lock. The scan's producer runs on threads of its own and
// the queue takes its events by posted receives, one at a time; every blocking file-system call
// goes through a deadline broker whose answer is posted back, so the queue keeps answering status
// questions and aborts while a read hangs.
// Work that waits (the scan, timers, deadlines) holds the actor weakly and compares the scan
// generation it started under before it touches anything.
//
// Its state is kept in parts, plain objects confined to its queue: the tree a full scan builds,
// the coverage collector, the status delivery, the publication cadence, the identity ledger, the
// live watch and its liveness probe, the watch batch being applied, the full-recovery requests and
// the subtree-rescan queue; full recoveries and subtree rescans run in parts of their own, which
// reach the rest through the actor as their host. The actor owns them and is the one that
// sequences scans, publications and recoveries between them.
class VolumeActor : public std::enable_shared_from_this<VolumeActor> {
 public:
  enum class ScanRunState { idle, scanning, abortedPartial, complete };
  enum class ScanAbortOutcome { aborted, notActive, timedOut };

  static constexpr std::string_view priorCheckStillFinishingMessage =
      "A prior root metadata check is still finishing; recursive scanning was not started.";
  static constexpr std::string_view accessCheckIncompleteMessage =
      "Protected-location access check could not safely complete; recursive scanning was not started.";
  static constexpr std::string_view rootCheckUnfinishedMessage =
      "Root metadata check did not finish; recursive scanning was not started.";
  static constexpr std::string_view mutationRecoveryPendingReason = "Initial mutation recovery pending.";
  static constexpr std::string_view cancellationStillPendingReason =
      "Scan cancellation is still pending after its safety deadline.";
  static constexpr std::string_view rootDisappearedReason = "volume disappeared";
  static constexpr std::string_view watchTurnedOffReason = "Live updates were turned off.";
  static constexpr std::string_view rootMovedReason = "The scanned folder was moved or deleted; live updates stopped.";
  static constexpr std::string_view livenessProbeDeadReason =
      "no file-system events delivered within 5s of a local access — stream appears dead";
  static constexpr std::string_view watchPathsUnansweredReason =
      "The changed items could not be examined in time (the file system did not answer or no worker was free); "
      "live updates stopped.";
  static constexpr std::string_view recoveryOvertakenReason = VolumeFullRecovery::overtakenReason;
  static constexpr std::string_view recoveryRootCheckUnfinishedReason = VolumeFullRecovery::rootCheckUnfinishedReason;
  static constexpr std::string_view subtreeCheckUnfinishedReason = VolumeTargetedRescans::subtreeCheckUnfinishedReason;
  static constexpr std::string_view recoveryCancelledReason = VolumeFullRecovery::cancelledReason;
  static constexpr std::string_view recoveryEndedEarlyReason = VolumeFullRecovery::endedEarlyReason;
  static constexpr std::string_view recoveryFailedPrefix = VolumeFullRecovery::failedPrefix;
  static constexpr double watchPathStatusTimeoutSeconds = 30;
  static constexpr std::int64_t targetedRescanRootLimit = VolumeTargetedRescanQueue::rootLimit;
  static constexpr std::uint64_t observationGenerationMultiplier = 0x9E3779B97F4A7C15ULL;

  static std::shared_ptr<VolumeActor> make(VolumeActorConfiguration configuration, VolumeActorTestHooks hooks = {});
  ~VolumeActor();
  VolumeActor(const VolumeActor&) = delete;
  VolumeActor& operator=(const VolumeActor&) = delete;

  // Every operation posts to the actor's queue and returns at once. Its completion form posts the
  // answer to `replyQueue` (which must outlive it; the app's main queue, say), so a caller that
  // must never block costs no thread while it waits. Where a caller may block (tests, tools,
  // benchmarks) a form without `replyQueue` answers through a future: never wait on one from the
  // actor's own queue.

  // Lifecycle. start() runs once: the publish loop and the initial scan. shutdown() stops
  // everything, publishes a last time and ends every subscriber stream; idempotent.
  void start(Executor& replyQueue, Reply<void> done);
  std::future<void> start();
  void shutdown(Executor& replyQueue, Reply<void> done);
  std::future<void> shutdown();
  // A fresh scan of the whole root; nothing unless the last one ended and no abort still waits.
  void rescan(Executor& replyQueue, Reply<void> done);
  std::future<void> rescan();
  void rescanIfAborted(Executor& replyQueue, Reply<void> done);

  // Abort of a running scan (or, with a reason, withdrawal of a completed one); the plain forms
  // answer whether it aborted.
  void requestScanAbort(Executor& replyQueue, Reply<ScanAbortOutcome> reply);
  std::future<ScanAbortOutcome> requestScanAbort();
  void abortScan(Executor& replyQueue, Reply<bool> reply);
  std::future<bool> abortScan();
  void abortScanWithReason(std::string reason, Executor& replyQueue, Reply<bool> reply);
  std::future<bool> abortScanWithReason(std::string reason);
  // Aborts with "volume disappeared" when the root's lstat fails; a slow root changes nothing.
  void checkRootAvailability(Executor& replyQueue, Reply<void> done);
  std::future<void> checkRootAvailability();

  // Readable from any thread without entering the actor.
  PublishedIndexSnapshot publishedIndexSnapshot() const { return publishedRootSlot_.snapshot(); }
  IndexNode publishedRoot() const { return publishedRootSlot_.root(); }
  std::uint64_t publishedVersion() const { return publishedRootSlot_.version(); }
  // The event buffer of the running scan, else of the last one that ended.
  std::optional<ScanEventBufferDiagnostics> scanBufferDiagnostics() const {
    return scanBufferDiagnosticsStore_.diagnostics(clock_.now());
  }

  // Status and lookups.
  void scanStatus(Executor& replyQueue, Reply<VolumeActorScanStatus> reply);
  std::future<VolumeActorScanStatus> scanStatus();
  void statusPresentationSnapshot(Executor& replyQueue, Reply<VolumeStatusPresentationSnapshot> reply);
  std::future<VolumeStatusPresentationSnapshot> statusPresentationSnapshot();
  void presentationSnapshot(std::optional<VolumeChangeJournalCursor> cursor, Executor& replyQueue,
                            Reply<VolumePresentationSnapshot> reply);
  void indexNode(std::string path, Executor& replyQueue, Reply<SharedItemMetadata> reply);
  std::future<SharedItemMetadata> indexNode(std::string path);
  void publishedNode(std::string path, std::uint64_t version, Executor& replyQueue,
                     Reply<std::optional<FilesystemMetadataLookup>> reply);
  std::future<std::optional<FilesystemMetadataLookup>> publishedNode(std::string path, std::uint64_t version);
  // The index's current root with a snapshot of its metadata taken in the same turn, so every
  // record binds a node of that root.
  struct IndexRootWithMetadata {
    IndexNode root;
    FilesystemMetadataSnapshot metadata;
  };
  void indexRootWithMetadata(Executor& replyQueue, Reply<IndexRootWithMetadata> reply);
  void completenessBindingEvidence(std::uint64_t version, Executor& replyQueue,
                                   Reply<std::optional<VolumeCompletenessBindingEvidence>> reply);
  std::future<std::optional<VolumeCompletenessBindingEvidence>> completenessBindingEvidence(std::uint64_t version);
  // The status and the binding evidence of its published version, read in one turn of the queue
  // so that both describe the same moment.
  struct CompletenessSample {
    VolumeStatusPresentationSnapshot status;
    std::optional<VolumeCompletenessBindingEvidence> evidence;
  };
  void completenessSample(Executor& replyQueue, Reply<CompletenessSample> reply);
  void currentIndexVersion(Executor& replyQueue, Reply<std::uint64_t> reply);
  std::future<std::uint64_t> currentIndexVersion();
  void currentInitialScanSuccessfulSealCount(Executor& replyQueue, Reply<std::int64_t> reply);
  std::future<std::int64_t> currentInitialScanSuccessfulSealCount();
  void currentInitialScanMaximumMutableNodeShellCount(Executor& replyQueue, Reply<std::uint64_t> reply);

  // Where scan status is pushed (on the actor's queue; the sink must not block), at most every
  // 100 ms unless a change forces an immediate delivery. Empty clears it.
  void setScanStatusSink(std::function<void(const VolumeActorScanStatus&)> sink, Executor& replyQueue,
                         Reply<void> done);
  // The viewer's pacing of scan-time publications; nothing restores the policy's.
  void setScanPublishCadence(std::optional<ScanPublishCadence> cadence, Executor& replyQueue, Reply<void> done);
  void setScanPublishInterval(std::optional<Clock::Duration> interval, Executor& replyQueue, Reply<void> done);

  // Live watch. enableWatch turns a started snapshot actor into a watching one and disableWatch
  // stops the watch once its event source stopped; both answer false when refused.
  void enableWatch(Executor& replyQueue, Reply<bool> reply);
  std::future<bool> enableWatch();
  void disableWatch(Executor& replyQueue, Reply<bool> reply);
  std::future<bool> disableWatch();
  // How busy the watch handler was over the last minute; nothing unless watching.
  void watchPerformanceSnapshot(Executor& replyQueue, Reply<std::optional<WatchPerformanceSnapshot>> reply);
  std::future<std::optional<WatchPerformanceSnapshot>> watchPerformanceSnapshot();

  // What the watch left for recovery to act on, and the hard-link bookkeeping's state.
  struct WatchRecoveryRequests {
    bool pendingFullRescan = false;
    std::vector<WatchRecoveryTrigger> pendingTriggers;
    std::vector<std::string> pendingTargetedSubtrees;
  };
  void watchRecoveryRequests(Executor& replyQueue, Reply<WatchRecoveryRequests> reply);
  std::future<WatchRecoveryRequests> watchRecoveryRequests();
  struct IdentityBookkeeping {
    std::size_t ownerCount = 0;
    std::int64_t compactedOwnerCount = 0;
    std::int64_t fullPathReferenceCount = 0;
    std::int64_t localLeafReferenceCount = 0;
    std::int64_t aliasCount = 0;
    std::size_t multiplicityUncertainCount = 0;
    std::size_t directoryPathCount = 0;
    bool compactionRunning = false;
    bool namingRunning = false;  // single-link owners still being named after a scan
  };
  void identityBookkeeping(Executor& replyQueue, Reply<IdentityBookkeeping> reply);
  std::future<IdentityBookkeeping> identityBookkeeping();

  // Re-reads paths the app itself just changed (moved to the trash, deleted, restored...) so the
  // change shows without waiting for file events. Each path is read once, in order of first
  // occurrence; a read that times out changes nothing, and the whole reconciliation is dropped
  // when the index changed meanwhile. Paths outside the root are counted but never applied.
  void reconcileChanges(std::vector<std::string> paths, Executor& replyQueue, Reply<void> done);
  std::future<void> reconcileChanges(std::vector<std::string> paths);
  std::future<void> reconcileChange(std::string path);
  // One per reconciled path and per subtree rescan request.
  void currentInvalidationCounter(Executor& replyQueue, Reply<std::int64_t> reply);
  std::future<std::int64_t> currentInvalidationCounter();
  // Full recovery rescans started so far; the sink (run on the actor's queue, must not block) is
  // told each new count. waitForFullRescan answers once the recovery running or scheduled now ended.
  void currentFullRescanScheduledCount(Executor& replyQueue, Reply<std::int64_t> reply);
  std::future<std::int64_t> currentFullRescanScheduledCount();
  void setFullRescanScheduledSink(std::function<void(std::int64_t)> sink, Executor& replyQueue, Reply<void> done);
  std::future<void> setFullRescanScheduledSink(std::function<void(std::int64_t)> sink);
  void waitForFullRescan(Executor& replyQueue, Reply<void> done);
  std::future<void> waitForFullRescan();
  // Rescans the folder at `path` (or re-reads the one item there) in place of the whole root; the
  // viewer asks with `immediate`, which answers once the folder was rescanned.
  void rescanSubtree(std::string path, bool immediate, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply);
  std::future<VolumeTargetedRescanOutcome> rescanSubtree(std::string path, bool immediate);
  // Hands the watch a batch that reports events dropped by the kernel, as a real one would.
  void simulateWatchEventLoss(Executor& replyQueue, Reply<void> done);
  std::future<void> simulateWatchEventLoss();

  // Subscriptions; the streams keep only their newest element. Read them with nextAsync() where
  // waiting must cost no thread.
  void indexUpdates(Executor& replyQueue, Reply<LatestValueSubscription<IndexUpdate>> reply);
  std::future<LatestValueSubscription<IndexUpdate>> indexUpdates();
  void presentationUpdates(Executor& replyQueue, Reply<LatestValueSubscription<VolumeUpdateNotification>> reply);
  std::future<LatestValueSubscription<VolumeUpdateNotification>> presentationUpdates();

 private:
  struct ScanTask;

  VolumeActor(VolumeActorConfiguration configuration, VolumeActorTestHooks hooks);

  // Runs `body` on the queue and hands what it answers to `reply` on `replyQueue`.
  template <class Result, class Body>
  void onQueue(Body body, Executor& replyQueue, Reply<Result> reply);
  // The future form of `call(replyQueue, reply)`, a completion form: the answer comes back to the
  // actor's own queue, which the reply keeps alive, and fulfils the future there.
  template <class Result, class Call>
  std::future<Result> awaitReply(Call call);
  // Runs `body` on the actor's queue for a scan task; when the actor is gone the task just ends.
  template <class Body>
  static void enterActorForScan(const std::weak_ptr<VolumeActor>& weakActor, SerialQueue& queue,
                                std::shared_ptr<ScanTask> task, Body body);

  // Lifecycle and scans (VolumeActor.cpp, VolumeActorScan.cpp).
  void startOnQueue();
  void shutdownOnQueue();
  void rescanOnQueue();
  // Asks the configuration's provider for the exclusion rules a full scan starts with.
  void takeExclusionRulesInForce();
  void startScanTask(bool isRescan);
  bool isStillCurrent(const ScanTask& task) const;
  void scanAfterEntry(const std::shared_ptr<ScanTask>& task);
  void scanAfterPreflight(const std::shared_ptr<ScanTask>& task, std::uint64_t gateGeneration,
                          ScanAccessPreflightReport report);
  void scanAfterProbe(const std::shared_ptr<ScanTask>& task, ScanIOResult<VolumeRootMetadataProbeResult> probe);
  void startScanner(const std::shared_ptr<ScanTask>& task, const FilesystemRootIdentityEvidence& evidence);
  void probeRootMetadata(std::optional<std::uint64_t> heldGateGeneration, std::stop_token stop,
                         std::move_only_function<void(ScanIOResult<VolumeRootMetadataProbeResult>)> reply);
  ResolvedRootMetadata resolveRootIdentity(const ScanIOResult<VolumeRootMetadataProbeResult>& probe,
                                           std::uint64_t observationGeneration) const;
  std::uint64_t observationGeneration(std::int64_t scanGeneration) const;
  void abandonScanBeforeEnumeration(std::int64_t generation, ScanAccessPreflightReport report, std::string message);
  static void pumpScanEvents(std::weak_ptr<VolumeActor> weakActor, std::shared_ptr<ScanTask> task,
                             ScanEventStream stream);
  bool handleScanEvent(const std::shared_ptr<ScanTask>& task, ScanEvent& event);
  void handleScanBatch(std::vector<ScanRecord>& records);
  std::int64_t handleDirectoryCompletions(const std::vector<ScanDirectoryCompletion>& completions);
  // Whether a completed folder holds enough below it to be worth sealing in the builder now.
  bool worthSealing(const ScanDirectoryCompletion& completion) const;
  // Seals each completed folder worth sealing in the builder of a recovery or subtree rescan.
  void sealCompletedDirectories(ScanBuilder& builder, const std::vector<ScanDirectoryCompletion>& completions) const;
  void handleProgress(const ScanProgress& progress);
  void handleFinished(const ScanTask& task, const ScanCompletion& completion);
  void afterScanEvents(const ScanTask& task);
  void finishScanBuilding(std::int64_t generation);
  // Lets go of the tree as the actor ends.
  void releaseTree();
  // Forgets every pending and running subtree rescan and any full recovery request.
  void clearRecoveryQueues();

  // Publication (VolumeActorPublication.cpp).
  void recordIndexMutation();
  void publishIfDue();
  bool publishIfNeeded(bool force);
  void storePublishedRoot(std::uint64_t version);
  void setScanPublishCadenceOnQueue(std::optional<ScanPublishCadence> cadence);
  void startPublishTask();
  void cancelPublishTask();
  void publishTick(std::uint64_t loopGeneration);
  void broadcastScanBatchIfPublished(bool published, bool hadBuilder);
  void broadcast(IndexUpdate::Kind kind, std::optional<std::string> reason,
                 std::vector<std::string> changedPaths = {}, std::optional<ScanProgress> progress = std::nullopt);

  // Status (VolumeActorStatus.cpp).
  std::optional<VolumeScanActivity> currentScanActivity() const;
  VolumeActorScanStatus scanStatusOnQueue() const;
  VolumeStatusPresentationSnapshot statusPresentationSnapshotOnQueue() const;
  std::optional<FilesystemMetadataLookup> publishedNodeOnQueue(std::string_view path, std::uint64_t version);
  std::optional<VolumeCompletenessBindingEvidence> completenessBindingEvidenceOnQueue(std::uint64_t version) const;
  void setScanStatusSinkOnQueue(std::function<void(const VolumeActorScanStatus&)> sink);
  void scheduleScanStatusDelivery(bool force);
  void deliverScanStatus(std::uint64_t flushGeneration);
  void deliverScanStatusNow();
  void cancelPendingStatusFlush();

  // Abort (VolumeActorAbort.cpp).
  using AbortReply = std::move_only_function<void(ScanAbortOutcome)>;
  void performScanAbort(std::optional<std::string> reason, bool degradesCompletedScan, AbortReply reply);
  void awaitAbortConvergence(std::shared_ptr<ScanTask> task, std::int64_t generation,
                             std::optional<std::string> reason, AbortReply reply);
  void finishAbortConvergence(std::int64_t generation, const std::optional<std::string>& reason);
  void abortIfRootDisappeared(std::move_only_function<void()> done);
  void closeActiveDiagnostics(ScanEventBufferDiagnosticState state);

  // Live watch (VolumeActorWatch.cpp).
  bool enableWatchOnQueue();
  void disableWatchOnQueue(std::move_only_function<void(bool)> reply);
  // Creates and starts the event source; `started` runs on the actor's queue once the stream
  // watches everything (or failed), so a scan begun then misses no change.
  // With `foldersAsListed`, the source watches the root alone and every scan of this actor hands
  // it each folder before listing it (letScannerWatchFolders), instead of watching the whole tree
  // before `started`.
  void startWatchSource(std::optional<std::uint64_t> sinceEventID, std::move_only_function<void()> started,
                        bool foldersAsListed = false);
  void letScannerWatchFolders(Scanner& scanner) const;
  void consumeNextFSEvent(std::uint64_t consumerGeneration);
  void handleFSEventStreamEvent(std::uint64_t consumerGeneration, std::optional<FSEventStreamEvent> event);
  void stopWatch(std::string reason, bool stopsDetachedSource);
  void shutdownForRootChange();
  void recordWatchWorkSample(Clock::Duration duration, std::int64_t eventsReceived, std::int64_t changedPathsApplied);
  std::optional<WatchPerformanceSnapshot> watchPerformanceSnapshotOnQueue();
  // Reconciliation after the app's own file actions (VolumeActorReconcile.cpp).
  struct ReconcileGuard;
  struct Reconciliation;
  ReconcileGuard reconcileGuard() const;
  void readNextReconciledPath(const std::shared_ptr<Reconciliation>& reconciliation);
  void applyReconciliation(const Reconciliation& reconciliation);

  // Requests from the watch to the recovery rescans.
  void queueTargetedRescan(const std::string& path);
  void queueTargetedRescans(const std::vector<FSDelta>& deltas);

  // Recovery scans (VolumeActorRecoveryScan.cpp): a scanner whose events, paced by the recovery
  // throttle, are applied on the actor's queue one at a time; `onEvent` answers false to stop.
  // `onEnd` runs on the queue once the producer ended; both are dropped with the actor.
  using RecoveryEventHandler = VolumeFullRecovery::ScanEventHandler;
  using RecoveryEndHandler = VolumeFullRecovery::ScanEndHandler;
  void runRecoveryScan(Scanner scanner, std::stop_token stop, ScanEventBufferDiagnosticKind kind,
                       RecoveryEventHandler onEvent, RecoveryEndHandler onEnd);
  std::shared_ptr<RecoveryScanThrottle> recoveryScanThrottle() const;
  static ScanEventBufferDiagnosticState recoveryDiagnosticState(const std::optional<ScanCompletion>& terminal);
  // One lstat of `path` on a broker worker under the probe's deadline; the reply runs on the queue.
  void readPathStatus(const std::string& path, std::stop_token stop,
                      std::move_only_function<void(ScanIOResult<WatchPathStatus>)> reply);
  // Looks at the paths of deltas to replay (off the queue, under a deadline), together with those
  // `buffer` received meanwhile. `done` gets them while what was found is at hand for
  // applyWatchDelta, or nothing when the replay is no longer wanted or the look timed out.
  using ReplayBuffer = BoundedFSDeltaAccumulator*;  // the actor's own
  using ReplayReady = VolumeFullRecovery::ReplayReady;
  void examineReplay(std::vector<FSDelta> deltas, ReplayBuffer buffer, std::function<bool()> stillWanted,
                     ReplayReady done);

  // The actor as host of its recoveries (VolumeActorRecoveryHost.cpp): full ones and subtree
  // rescans ask through it for what only the actor holds.
  class RecoveryHost final : public VolumeFullRecovery::Host, public VolumeTargetedRescans::Host {
   public:
    explicit RecoveryHost(VolumeActor& actor) : actor_(actor) {}
    bool isShuttingDown() const override;
    bool isUnavailable() const override;
    bool scanIsRunning() const override;
    bool scanIsComplete() const override;
    bool abortIsPending() const override;
    bool subtreeRescanIsRunning() const override;
    bool watchesLive() const override;
    bool isDegraded() const override;
    void post(Task task) override;
    DelayedTask postAfter(Clock::Duration delay, Task task) override;
    void rescanRoot() override;
    void probeRoot(std::stop_token stop, VolumeFullRecovery::ProbeReply reply) override;
    ResolvedRootMetadata resolveRoot(const ScanIOResult<VolumeRootMetadataProbeResult>& probe) override;
    void readPathStatus(const std::string& path, std::stop_token stop,
                        VolumeTargetedRescans::PathStatusReply reply) override;
    bool reconcileItem(const std::string& path, const WatchPathStatus& status) override;
    std::uint64_t indexVersion() const override;
    std::int64_t heldMetadataCount() const override;
    const FilesystemMetadataContext& metadataContext() const override;
    std::uint64_t observationGeneration() const override;
    ScanBuilderPredecessor liveTree() override;
    const VolumeIdentityLedger& liveIdentities() const override;
    VolumeIdentityLedger& liveLedger() override;
    VolumeIdentityLedger::Tree& liveLedgerTree() override;
    bool initialScanIsBuilding() const override;
    void recordInitialScanIdentity(ScanRecord record) override;
    bool holdsFolder(const std::string& path) const override;
    bool removeIndexedPaths(const std::vector<IndexedFilesystemPath>& files,
                            const std::vector<IndexedFilesystemPath>& directories) override;
    void replaceSubtree(const std::string& path, const IndexNode& subtree,
                        FilesystemMetadataSnapshot metadata) override;
    void replaceSubtreeUnreadable(const std::string& path, const std::vector<ScanUnreadableObservation>& met,
                                  std::int64_t metCount, std::int64_t metExpected) override;
    void publishSubtreeChange(const std::string& path, const std::vector<FSDelta>& replay) override;
    void runScan(Scanner scanner, std::stop_token stop, ScanEventBufferDiagnosticKind kind,
                 VolumeFullRecovery::ScanEventHandler onEvent, VolumeFullRecovery::ScanEndHandler onEnd) override;
    void finishScanDiagnostics(std::optional<Uuid> identifier, const std::optional<ScanCompletion>& terminal) override;
    void sealCompletedDirectories(ScanBuilder& builder,
                                  const std::vector<ScanDirectoryCompletion>& completions) override;
    void examineReplay(std::vector<FSDelta> deltas, BoundedFSDeltaAccumulator* buffer,
                       std::function<bool()> stillWanted, VolumeFullRecovery::ReplayReady done) override;
    void installTree(ScanBuilder::FinalizedTree tree, VolumeIdentityLedger identities,
                     const FilesystemMetadataContext& context, const std::vector<FSDelta>& replay,
                     const ScanSubtreeAdoptionStatistics& adoption, bool completesInitialScan) override;
    void stopWatch(std::string reason) override;
    void statusChanged(bool immediately) override;
    void recoveryEnded() override;

   private:
    VolumeActor& actor_;
  };
  // Stops the running full recovery and forgets what the initial scan left for one.
  void cancelFullRecovery();

  // Targeted subtree rescans (VolumeActorTargetedRescan.cpp): re-reads the one item at `path`
  // (not a folder, or gone) as the watch would; true when it changed.
  bool reconcileOneItem(const std::string& path, const WatchPathStatus& read);

  // Watch batches (VolumeActorWatchBatch.cpp). The paths of a batch are examined off the
  // actor's queue, under a deadline, before the batch is applied with what was found; the names
  // its removals and replacements left to a file with several names are then examined and
  // applied the same way, as part of the batch, which is published once they are.
  void handleFSEventBatch(FSEventBatch batch, std::move_only_function<void()> done);
  void examineWatchPaths(std::vector<std::string> paths, std::move_only_function<void(VolumeActor&)> apply);
  void applyFSEventBatch(const FSEventBatch& batch);
  void applyWatchChanges(const std::vector<FSDelta>& deltas);
  void rereadSurvivingNames(Clock::TimePoint started, std::int64_t eventsReceived, std::move_only_function<void()> done);
  // Publishes, journals and broadcasts what the batch changed; answers how many paths it changed.
  std::int64_t publishWatchBatch();
  void bufferDeltasDuringRescan(const std::vector<FSDelta>& deltas);
  using IndexedIdentity = VolumeIdentityLedger::Tree::Item;
  IndexedIdentity indexedIdentity(std::string_view path);
  std::optional<IndexNodeView> indexNodeAt(std::string_view path) const;

  // Path changes (VolumeActorPathChange.cpp).
  static constexpr std::uint8_t reconciledRemovalNothing = 0x40;
  static constexpr std::uint8_t reconciledRemovalRemoved = 0x41;
  static constexpr std::uint8_t reconciledIgnored = 0x80;
  bool applyWatchDelta(const FSDelta& delta);
  std::uint8_t reconcilePathWithFilesystem(const std::string& path);
  std::uint8_t applyReconciledPath(const std::string& path, const struct stat* status, std::optional<int> error);
  bool retireReplacedItem(const std::string& path, NodeKind newKind, const std::optional<HardlinkID>& newIdentity);
  std::uint8_t removeIndexedSubtree(const std::string& path);
  bool applyExistingPathChange(const std::string& path);
  bool applyRemovedPath(const std::vector<IndexedFilesystemPath>& files,
                        const std::vector<IndexedFilesystemPath>& directories);
  ScanBuilder::IndexedPaths indexedPathsInIndex(std::string_view path) const;
  void upsertIndexedItem(const std::string& path, std::int64_t size);
  SharedItemMetadata observeLiveMetadata(const struct stat& status, const std::string& path, NodeKind kind,
                                         bool alreadyHoldsMetadata,
                                         std::optional<FilesystemMetadataCaptureDisposition>& disposition);

  // File identities (VolumeActorIdentities.cpp): the live tree as the identity ledger reads it.
  class LiveIdentityTree final : public VolumeIdentityLedger::Tree {
   public:
    explicit LiveIdentityTree(VolumeActor& actor) : actor_(actor) {}
    Item itemAt(std::string_view path) override;
    std::optional<std::int64_t> fileSize(const std::string& path, const HardlinkID& identity) override;
    ScanBuilder::IndexedPaths indexedPaths(std::string_view path) override;
    void chargeFile(const std::string& path, std::int64_t size) override;

   private:
    VolumeActor& actor_;
  };
  // Admits initial-scan records into the builder, leaving out those the watch already wrote a newer
  // state for; true when some record's identity could not be settled.
  bool recordInitialScanIdentities(std::span<ScanRecord> records);
  bool isSnapshotTier() const { return tier_ == VolumeTier::snapshot; }

  // Identity and configuration.
  // Fixed but for its exclusions, replaced on the queue as each full scan starts.
  VolumeActorConfiguration configuration_;
  const VolumeActorTestHooks hooks_;
  Clock& clock_;
  const std::shared_ptr<SerialQueue> queue_;
  const std::shared_ptr<RootMetadataPhysicalAccessGate> rootMetadataPhysicalAccessGate_;
  VolumeTier tier_;
  std::uint64_t metadataObservationSession_;
  FilesystemMetadataContext filesystemMetadataContext_;
  Index index_;
  SharedRootIdentity publishedFilesystemRootIdentity_;
  PublishedRootSlot publishedRootSlot_;

  // Subscribers, revisions, change journal and diagnostics.
  std::shared_ptr<VolumeUpdateStreams> streams_;
  VolumeScanBufferDiagnosticsStore scanBufferDiagnosticsStore_;
  std::optional<Uuid> activeDiagnosticsIdentifier_;

  // Status delivery.
  VolumeStatusDelivery statusDelivery_;

  // Lifecycle flags and tasks.
  bool isShuttingDown_ = false;
  bool hasStarted_ = false;
  std::shared_ptr<ScanTask> scanTask_;
  ScanRunState scanRunState_ = ScanRunState::idle;
  std::optional<std::string> degradationReason_;
  bool liveUpdatesPaused_ = false;  // see VolumeActorScanStatus::liveUpdatesPaused
  bool abortConvergencePending_ = false;
  std::int64_t scanGeneration_ = 0;

  // The tree a full scan builds, and the scan's progress.
  InitialScanBuild initialScan_;

  // Coverage.
  std::optional<std::int64_t> accessPreflightGeneration_;
  VolumeCoverageCollector coverage_;

  // Full recovery.
  VolumeFullRecoveryRequests fullRecoveryRequests_;
  RecoveryHost recoveryHost_{*this};
  VolumeFullRecovery fullRecovery_{configuration_, fullRecoveryRequests_, coverage_, recoveryHost_};
  bool initialIdentityReconciliationPending_ = false;

  // Publication.
  VolumePublicationCadence publication_;
  std::int64_t invalidationCounter_ = 0;

  // Live watch.
  VolumeLiveWatch watch_;
  VolumeLivenessProbe livenessProbe_{
      clock_,
      queue_,
      watch_,
      [this] { return std::weak_ptr(std::shared_ptr<VolumeLivenessProbe>(weak_from_this().lock(), &livenessProbe_)); },
      [this] { return tier_ == VolumeTier::liveLocal && !isShuttingDown_; },
      [this] { stopWatch(std::string(livenessProbeDeadReason), true); },
      hooks_.livenessProbeAnswered};
  VolumeWatchBatch watchBatch_;

  // Subtree rescans, waiting and running.
  VolumeTargetedRescanQueue targetedRescanQueue_;
  VolumeTargetedRescans targetedRescans_{configuration_, targetedRescanQueue_, fullRecoveryRequests_, fullRecovery_,
                                         recoveryHost_};

  // Hard links and directory identities.
  VolumeIdentityLedger identities_;
  LiveIdentityTree liveTree_{*this};
  VolumeOwnerPasses ownerPasses_{identities_,
                                 [this](std::function<void(VolumeOwnerPasses&)> step) {
                                   queue_->post([weakActor = weak_from_this(), step = std::move(step)] {
                                     if (const auto actor = weakActor.lock()) {
                                       step(actor->ownerPasses_);
                                     }
                                   });
                                 },
                                 [this] { return isShuttingDown_; },
                                 [this] { return recoveryScanThrottle()->pacedWork; },
                                 {.compactionBatchSize = hooks_.ownerCompactionBatchSize,
                                  .compactionBatchDone = hooks_.ownerCompactionBatchDone,
                                  .namingBatchItems = hooks_.ownerNamingBatchItems,
                                  .namingBatchDone = hooks_.ownerNamingBatchDone}};
};

// Defined here because every part of the actor posts its public operations through them.
template <class Result, class Body>
void VolumeActor::onQueue(Body body, Executor& replyQueue, Reply<Result> reply) {
  queue_->post([self = shared_from_this(), body = std::move(body),
                reply = postedTo<Result>(replyQueue, std::move(reply))]() mutable {
    if constexpr (std::is_void_v<Result>) {
      body(*self);
      reply();
    } else {
      reply(body(*self));
    }
  });
}

template <class Result, class Call>
std::future<Result> VolumeActor::awaitReply(Call call) {
  auto promise = std::make_shared<std::promise<Result>>();
  std::future<Result> future = promise->get_future();
  if constexpr (std::is_void_v<Result>) {
    call(*queue_, [promise, queue = queue_] { promise->set_value(); });
  } else {
    call(*queue_, [promise, queue = queue_](Result value) { promise->set_value(std::move(value)); });
  }
  return future;
}

}  // namespace quorrel
