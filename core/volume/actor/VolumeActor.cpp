/*
 * Turns requests from any thread into steps on the actor's serial queue, where the index, the scan
 * state and the publication state are read and changed without a lock of their own. A request
 * usually comes in two forms: one takes a reply queue and a callback, the other wraps it and
 * returns a future. Starting, rescanning and shutting down are each one step here, which moves the
 * run state and starts or cancels the helpers that scan, recover, publish and probe. The steps'
 * order matters, since a later call often reads what an earlier one set.
 */
#include "core/volume/actor/VolumeActor.h"

#include <random>

#include "core/index/tree/IndexTreeRelease.h"
#include "core/volume/actor/VolumeActorScanTask.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/fsevents/FileEventIds.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

// Two draws of the random device fill the upper and lower halves of the seed. Zero is left out of
// the range because the session is multiplied into the observation generation, and a zero session
// would make that generation zero whatever the multiplier.
std::uint64_t drawObservationSession() {
  std::random_device device;
  std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
  std::uniform_int_distribution<std::uint64_t> distribution(1, UINT64_MAX);
  return distribution(generator);
}

// Null when the policy captures no item at all, so the index starts without root metadata.
// Otherwise the root is recorded as a directory, with the identity and generation of the context
// the actor starts with.
SharedItemMetadata constructionRootMetadata(const VolumeActorConfiguration& configuration,
                                            const FilesystemMetadataContext& context) {
  if (!configuration.filesystemMetadataCapturePolicy.capturesAnyItem()) {
    return nullptr;
  }
  return FilesystemItemMetadata::capture(nullptr, configuration.rootPath, NodeKind::directory, context.rootIdentity,
                                         context.observationGeneration);
}

// Formed from the path and the session alone, so that the actor has a context as soon as it is
// constructed.
FilesystemMetadataContext constructionContext(const std::string& rootPath, std::uint64_t session) {
  return {VolumeRootMetadataProbeResult::pathIdentity(rootPath), session * VolumeActor::observationGenerationMultiplier};
}

}  // namespace

// Outside the unnamed namespace, so other sources can link to it. The logger is built on the first
// call, which the language makes safe between threads.
const Logger& volumeActorLogger() {
  static const Logger logger("ca.norrick.Quorrel", "VolumeActor");
  return logger;
}

// The actor must be owned by a shared_ptr: queued requests call shared_from_this, and the streams'
// callback uses weak_from_this.
std::shared_ptr<VolumeActor> VolumeActor::make(VolumeActorConfiguration configuration, VolumeActorTestHooks hooks) {
  return std::shared_ptr<VolumeActor>(new VolumeActor(std::move(configuration), std::move(hooks)));
}

// Later members are built from earlier ones: the clock from the configuration, the context from
// the session, the index from the context and the published slot from the index. Members are
// initialized in the order of their declaration, so reordering them in the class would read some
// before they exist. `configuration.clock` is dereferenced here and must not be null.
VolumeActor::VolumeActor(VolumeActorConfiguration configuration, VolumeActorTestHooks hooks)
    : configuration_(std::move(configuration)),
      hooks_(std::move(hooks)),
      clock_(*configuration_.clock),
      queue_(std::make_shared<SerialQueue>("VolumeActor " + configuration_.rootPath)),
      rootMetadataPhysicalAccessGate_(std::make_shared<RootMetadataPhysicalAccessGate>()),
      tier_(configuration_.tier),
      metadataObservationSession_(drawObservationSession()),
      filesystemMetadataContext_(constructionContext(configuration_.rootPath, metadataObservationSession_)),
      index_(configuration_.rootPath, constructionRootMetadata(configuration_, filesystemMetadataContext_),
             configuration_.filesystemMetadataCapturePolicy),
      publishedFilesystemRootIdentity_(filesystemMetadataContext_.rootIdentity),
      publishedRootSlot_(index_.root()),
      scanBufferDiagnosticsStore_(clock_),
      statusDelivery_(clock_),
      coverage_(configuration_.accessScope, configuration_.filesystemMetadataCapturePolicy),
      publication_(clock_, configuration_.publishPolicy),
      targetedRescanQueue_(configuration_.rootPath) {
  // Both callbacks look at the actor when they are called, not now, so the versions handed out are
  // the current ones.
  streams_ = VolumeUpdateStreams::make(
      queue_,
      [this] {
        return VolumeUpdateStreams::PublicationState{publication_.indexVersion(), publication_.lastPublishedVersion()};
      },
      [this] {
        // Runs on the queue from a task that holds only the streams, so the actor may be going away.
        if (const std::shared_ptr<VolumeActor> self = weak_from_this().lock()) {
          // The locked pointer keeps the actor alive for the length of this call; when the lock
          // fails, nobody is left to be told.
          self->statusDelivery_.lastSubscriberLeft();
        }
      });
}

VolumeActor::~VolumeActor() {
  // A request only: the destructor does not wait for the scan to return.
  if (scanTask_) {
    scanTask_->stop.request_stop();
  }
  releaseTree();
}

void VolumeActor::releaseTree() {
  // A scanned tree holds a storage per item: freed here alone, a million take tens of
  // milliseconds, so the compute pool's threads free them together. The index and the published
  // slot let go of it first (its metadata store, which refers to its storages, with it).
  IndexNode root = index_.root();
  index_ = Index(configuration_.rootPath, nullptr, configuration_.filesystemMetadataCapturePolicy);
  (void)publishedRootSlot_.store(index_.root(), 0, 0);
  IndexTreeRelease::release(std::move(root), ComputeExecutor::shared());
}

void VolumeActor::start(Executor& replyQueue, Reply<void> done) {
  onQueue<void>([](VolumeActor& actor) { actor.startOnQueue(); }, replyQueue, std::move(done));
}

// The answer comes from a step on the actor's serial queue, so a caller that blocks on this future
// from that queue would wait forever. The same goes for the other future forms.
std::future<void> VolumeActor::start() {
  return awaitReply<void>([this](Executor& replyQueue, Reply<void> done) { start(replyQueue, std::move(done)); });
}

void VolumeActor::startOnQueue() {
  // A second start and a start after shutdown change nothing. Test and flag need no lock because
  // both run on the queue.
  if (hasStarted_ || isShuttingDown_) {
    return;
  }
  hasStarted_ = true;
  // The current event id is taken before the scan task starts, so changes made while the scan
  // reads have later ids. Volumes of other tiers record none.
  if (tier_ == VolumeTier::liveLocal) {
    watch_.setFirstScanStartEventID(FileEventIds::current());
  }
  startPublishTask();
  livenessProbe_.setProbeAfterScan(tier_ == VolumeTier::liveLocal);
  // Set before the status delivery below is scheduled, so that the first status already shows a
  // scan under way.
  scanRunState_ = ScanRunState::scanning;
  initialScan_.resetProgress();
  // Must come before the coverage reset, which is given the exclusions this call may replace.
  takeExclusionRulesInForce();
  coverage_.reset(publication_.lastPublishedVersion(), configuration_.exclusions);
  scheduleScanStatusDelivery(true);
  startScanTask(false);
}

// Asks the provider again at each start and rescan, so changed rules take effect with the next
// scan and not in the middle of one. Without a provider the configured exclusions stay.
void VolumeActor::takeExclusionRulesInForce() {
  if (configuration_.exclusionRulesProvider) {
    configuration_.exclusions = configuration_.exclusionRulesProvider();
  }
}

void VolumeActor::rescan(Executor& replyQueue, Reply<void> done) {
  onQueue<void>([](VolumeActor& actor) { actor.rescanOnQueue(); }, replyQueue, std::move(done));
}

std::future<void> VolumeActor::rescan() {
  return awaitReply<void>([this](Executor& replyQueue, Reply<void> done) { rescan(replyQueue, std::move(done)); });
}

// The state is tested in the same queue step that starts the rescan, so it cannot change in
// between. A scan that completed, or one still running, is left alone.
void VolumeActor::rescanIfAborted(Executor& replyQueue, Reply<void> done) {
  onQueue<void>(
      [](VolumeActor& actor) {
        if (actor.scanRunState_ == ScanRunState::abortedPartial) {
          actor.rescanOnQueue();
        }
      },
      replyQueue, std::move(done));
}

void VolumeActor::rescanOnQueue() {
  // Only a scan that has ended can be replaced: a request before the first start or during a scan
  // is dropped, not kept for later. The same holds during shutdown and while an abort is still
  // converging.
  const bool ended = scanRunState_ == ScanRunState::abortedPartial || scanRunState_ == ScanRunState::complete;
  if (!ended || isShuttingDown_ || abortConvergencePending_) {
    return;
  }
  if (scanTask_) {
    scanTask_->stop.request_stop();  // not waited for: its generation is stale from here on
    scanTask_.reset();
  }
  // The new scan builds its tree from scratch: no recovery of the old one is still wanted.
  targetedRescans_.cancelTargetedRescanLoop();
  // Running recoveries are cancelled before their queues are emptied, and all of it happens before
  // the state turns to scanning, so nothing meant for the old tree is carried into the new scan.
  cancelFullRecovery();
  clearRecoveryQueues();
  initialScan_.drop();
  scanRunState_ = ScanRunState::scanning;
  liveUpdatesPaused_ = false;  // the tree is read afresh
  initialScan_.resetProgress();
  // The same order as in startOnQueue: rules first, then the coverage that is reset with them,
  // then the status, and the scan task last.
  takeExclusionRulesInForce();
  coverage_.reset(publication_.lastPublishedVersion(), configuration_.exclusions);
  scheduleScanStatusDelivery(true);
  livenessProbe_.setProbeAfterScan(tier_ == VolumeTier::liveLocal);
  livenessProbe_.cancelLivenessProbe();
  startScanTask(true);
}

// Forgets work that is waiting: queued targeted rescans, the deltas buffered for a full recovery
// and the request for one. It cancels nothing that is running; rescanOnQueue does that just
// before.
void VolumeActor::clearRecoveryQueues() {
  targetedRescanQueue_.clear();
  fullRecoveryRequests_.bufferedDeltas().removeAll();
  fullRecoveryRequests_.withdraw();
}

void VolumeActor::shutdown(Executor& replyQueue, Reply<void> done) {
  onQueue<void>([](VolumeActor& actor) { actor.shutdownOnQueue(); }, replyQueue, std::move(done));
}

std::future<void> VolumeActor::shutdown() {
  return awaitReply<void>([this](Executor& replyQueue, Reply<void> done) { shutdown(replyQueue, std::move(done)); });
}

void VolumeActor::shutdownOnQueue() {
  if (isShuttingDown_) {
    return;
  }
  // Set before anything is cancelled, so a start or rescan whose step comes later on the queue is
  // declined.
  isShuttingDown_ = true;
  abortConvergencePending_ = false;
  closeActiveDiagnostics(ScanEventBufferDiagnosticState::cancelled);
  // The periodic publishing ends here; the one forced publication further down is made directly by
  // this step.
  cancelPublishTask();
  if (scanTask_) {
    scanTask_->stop.request_stop();
    scanTask_.reset();
  }
  // Everything that could still change the tree or schedule work is cancelled before the last
  // publication, so that publication shows the state the actor ends with.
  targetedRescans_.cancelTargetedRescanLoop();
  cancelFullRecovery();
  ownerPasses_.cancelOwnerPasses();
  livenessProbe_.cancelLivenessProbe();
  cancelPendingStatusFlush();
  initialScan_.resetProgress();
  targetedRescanQueue_.forgetProgress();
  (void)publishWatchBatch();  // a batch cut short by the shutdown: what it applied is shown
  (void)publishIfNeeded(true);
  // Dropped only after the last publication. A rescan drops it at once instead, because there the
  // old scan's tree is no longer wanted.
  initialScan_.drop();
  // Detached first, so the actor no longer holds the source when it is stopped. There is nothing
  // to stop when no source was attached.
  if (std::shared_ptr<FSEventSource> source = watch_.detachSource()) {
    source->stop();
  }
  // Comes last: the final publication above needs streams that have not ended yet.
  streams_->finishShutdown();
}

// Posts to the queue itself instead of using onQueue, because performScanAbort takes the reply
// along and need not answer before the step returns. The captured shared_ptr keeps the actor alive
// until the step has run, and postedTo binds the reply to the caller's queue.
void VolumeActor::requestScanAbort(Executor& replyQueue, Reply<ScanAbortOutcome> reply) {
  queue_->post([self = shared_from_this(), reply = postedTo<ScanAbortOutcome>(replyQueue, std::move(reply))]() mutable {
    self->performScanAbort(std::nullopt, false, std::move(reply));
  });
}

std::future<VolumeActor::ScanAbortOutcome> VolumeActor::requestScanAbort() {
  return awaitReply<ScanAbortOutcome>([this](Executor& replyQueue, Reply<ScanAbortOutcome> reply) {
    requestScanAbort(replyQueue, std::move(reply));
  });
}

void VolumeActor::abortScan(Executor& replyQueue, Reply<bool> reply) {
  requestScanAbort(replyQueue, [reply = std::move(reply)](ScanAbortOutcome outcome) mutable {
    // Narrows the outcome to a yes or no: every outcome other than `aborted` becomes false.
    // Callers that must tell those apart use requestScanAbort.
    reply(outcome == ScanAbortOutcome::aborted);
  });
}

std::future<bool> VolumeActor::abortScan() {
  return awaitReply<bool>([this](Executor& replyQueue, Reply<bool> reply) { abortScan(replyQueue, std::move(reply)); });
}

void VolumeActor::abortScanWithReason(std::string reason, Executor& replyQueue, Reply<bool> reply) {
  queue_->post([self = shared_from_this(), reason = std::move(reason),
                reply = postedTo<bool>(replyQueue, std::move(reply))]() mutable {
    // The reply inside was already bound to the caller's queue above, so this wrapper only
    // translates the outcome. It passes a reason and true where requestScanAbort passes no reason
    // and false.
    self->performScanAbort(std::move(reason), true, [reply = std::move(reply)](ScanAbortOutcome outcome) mutable {
      reply(outcome == ScanAbortOutcome::aborted);
    });
  });
}

std::future<bool> VolumeActor::abortScanWithReason(std::string reason) {
  // `reason` is captured by reference and moved from inside, so the closure has to run once,
  // before this function returns. The future forms below that capture `path` by reference rely on
  // the same.
  return awaitReply<bool>([this, &reason](Executor& replyQueue, Reply<bool> reply) {
    abortScanWithReason(std::move(reason), replyQueue, std::move(reply));
  });
}

void VolumeActor::checkRootAvailability(Executor& replyQueue, Reply<void> done) {
  queue_->post([self = shared_from_this(), done = postedTo<void>(replyQueue, std::move(done))]() mutable {
    // The reply travels with the check, as it does for an abort, so `done` is called when the
    // check says so and not simply when this step ends.
    self->abortIfRootDisappeared(std::move(done));
  });
}

std::future<void> VolumeActor::checkRootAvailability() {
  return awaitReply<void>(
      [this](Executor& replyQueue, Reply<void> done) { checkRootAvailability(replyQueue, std::move(done)); });
}

void VolumeActor::scanStatus(Executor& replyQueue, Reply<VolumeActorScanStatus> reply) {
  onQueue<VolumeActorScanStatus>([](VolumeActor& actor) { return actor.scanStatusOnQueue(); }, replyQueue,
                                 std::move(reply));
}

std::future<VolumeActorScanStatus> VolumeActor::scanStatus() {
  return awaitReply<VolumeActorScanStatus>(
      [this](Executor& replyQueue, Reply<VolumeActorScanStatus> reply) { scanStatus(replyQueue, std::move(reply)); });
}

void VolumeActor::statusPresentationSnapshot(Executor& replyQueue, Reply<VolumeStatusPresentationSnapshot> reply) {
  onQueue<VolumeStatusPresentationSnapshot>(
      [](VolumeActor& actor) { return actor.statusPresentationSnapshotOnQueue(); }, replyQueue, std::move(reply));
}

std::future<VolumeStatusPresentationSnapshot> VolumeActor::statusPresentationSnapshot() {
  return awaitReply<VolumeStatusPresentationSnapshot>(
      [this](Executor& replyQueue, Reply<VolumeStatusPresentationSnapshot> reply) {
        statusPresentationSnapshot(replyQueue, std::move(reply));
      });
}

// Status and journal are read in one queue step, so no change can fall between them and the two
// halves describe the same moment. The cursor goes to the journal as given, empty or not.
void VolumeActor::presentationSnapshot(std::optional<VolumeChangeJournalCursor> cursor, Executor& replyQueue,
                                       Reply<VolumePresentationSnapshot> reply) {
  onQueue<VolumePresentationSnapshot>(
      [cursor](VolumeActor& actor) {
        return VolumePresentationSnapshot{actor.statusPresentationSnapshotOnQueue(),
                                          actor.streams_->changeJournal().snapshot(cursor)};
      },
      replyQueue, std::move(reply));
}

// Looks in the actor's working index, which may be ahead of what was last published; publishedNode
// is the lookup tied to a published version.
void VolumeActor::indexNode(std::string path, Executor& replyQueue, Reply<SharedItemMetadata> reply) {
  onQueue<SharedItemMetadata>([path = std::move(path)](VolumeActor& actor) { return actor.index_.metadata(path); },
                              replyQueue, std::move(reply));
}

std::future<SharedItemMetadata> VolumeActor::indexNode(std::string path) {
  return awaitReply<SharedItemMetadata>([this, &path](Executor& replyQueue, Reply<SharedItemMetadata> reply) {
    indexNode(std::move(path), replyQueue, std::move(reply));
  });
}

// The caller names the version it is looking at, and the lookup is made against that number on the
// queue, where no publication can happen meanwhile.
void VolumeActor::publishedNode(std::string path, std::uint64_t version, Executor& replyQueue,
                                Reply<std::optional<FilesystemMetadataLookup>> reply) {
  onQueue<std::optional<FilesystemMetadataLookup>>(
      [path = std::move(path), version](VolumeActor& actor) { return actor.publishedNodeOnQueue(path, version); },
      replyQueue, std::move(reply));
}

std::future<std::optional<FilesystemMetadataLookup>> VolumeActor::publishedNode(std::string path,
                                                                                 std::uint64_t version) {
  using Lookup = std::optional<FilesystemMetadataLookup>;
  return awaitReply<Lookup>([this, &path, version](Executor& replyQueue, Reply<Lookup> reply) {
    publishedNode(std::move(path), version, replyQueue, std::move(reply));
  });
}

// Root and metadata are taken in the same step, so the metadata belongs to exactly this root. Two
// separate requests could have a change between them.
void VolumeActor::indexRootWithMetadata(Executor& replyQueue, Reply<IndexRootWithMetadata> reply) {
  onQueue<IndexRootWithMetadata>(
      [](VolumeActor& actor) { return IndexRootWithMetadata{actor.index_.root(), actor.index_.metadataSnapshot()}; },
      replyQueue, std::move(reply));
}

void VolumeActor::completenessBindingEvidence(std::uint64_t version, Executor& replyQueue,
                                              Reply<std::optional<VolumeCompletenessBindingEvidence>> reply) {
  onQueue<std::optional<VolumeCompletenessBindingEvidence>>(
      [version](VolumeActor& actor) { return actor.completenessBindingEvidenceOnQueue(version); }, replyQueue,
      std::move(reply));
}

std::future<std::optional<VolumeCompletenessBindingEvidence>> VolumeActor::completenessBindingEvidence(
    std::uint64_t version) {
  using Evidence = std::optional<VolumeCompletenessBindingEvidence>;
  return awaitReply<Evidence>([this, version](Executor& replyQueue, Reply<Evidence> reply) {
    completenessBindingEvidence(version, replyQueue, std::move(reply));
  });
}

void VolumeActor::completenessSample(Executor& replyQueue, Reply<CompletenessSample> reply) {
  onQueue<CompletenessSample>(
      [](VolumeActor& actor) {
        VolumeStatusPresentationSnapshot status = actor.statusPresentationSnapshotOnQueue();
        // Asks for the evidence of the very version the status reports. Both are read in one step,
        // so a publication cannot make them disagree, as it could between two requests. The
        // version is read here, before `status` is moved into the sample.
        std::optional<VolumeCompletenessBindingEvidence> evidence =
            actor.completenessBindingEvidenceOnQueue(status.publishedVersion);
        return CompletenessSample{std::move(status), std::move(evidence)};
      },
      replyQueue, std::move(reply));
}

// The version of the working index, which is kept apart from the last published version; the two
// can differ while changes wait to be published.
void VolumeActor::currentIndexVersion(Executor& replyQueue, Reply<std::uint64_t> reply) {
  onQueue<std::uint64_t>([](VolumeActor& actor) { return actor.publication_.indexVersion(); }, replyQueue,
                         std::move(reply));
}

std::future<std::uint64_t> VolumeActor::currentIndexVersion() {
  return awaitReply<std::uint64_t>(
      [this](Executor& replyQueue, Reply<std::uint64_t> reply) { currentIndexVersion(replyQueue, std::move(reply)); });
}

void VolumeActor::currentInitialScanSuccessfulSealCount(Executor& replyQueue, Reply<std::int64_t> reply) {
  onQueue<std::int64_t>([](VolumeActor& actor) { return actor.initialScan_.successfulSealCount(); }, replyQueue,
                        std::move(reply));
}

std::future<std::int64_t> VolumeActor::currentInitialScanSuccessfulSealCount() {
  return awaitReply<std::int64_t>([this](Executor& replyQueue, Reply<std::int64_t> reply) {
    currentInitialScanSuccessfulSealCount(replyQueue, std::move(reply));
  });
}

// Read on the queue like the seal count above, since the scan's state belongs to the queue and has
// no lock here.
void VolumeActor::currentInitialScanMaximumMutableNodeShellCount(Executor& replyQueue, Reply<std::uint64_t> reply) {
  onQueue<std::uint64_t>([](VolumeActor& actor) { return actor.initialScan_.maximumMutableNodeShellCount(); },
                         replyQueue, std::move(reply));
}

// The sink is moved into the step and from there into the actor, so it is replaced between two
// steps and never while one is using it.
void VolumeActor::setScanStatusSink(std::function<void(const VolumeActorScanStatus&)> sink, Executor& replyQueue,
                                    Reply<void> done) {
  onQueue<void>(
      [sink = std::move(sink)](VolumeActor& actor) mutable { actor.setScanStatusSinkOnQueue(std::move(sink)); },
      replyQueue, std::move(done));
}

void VolumeActor::setScanPublishCadence(std::optional<ScanPublishCadence> cadence, Executor& replyQueue,
                                        Reply<void> done) {
  onQueue<void>([cadence](VolumeActor& actor) { actor.setScanPublishCadenceOnQueue(cadence); }, replyQueue,
                std::move(done));
}

void VolumeActor::setScanPublishInterval(std::optional<Clock::Duration> interval, Executor& replyQueue,
                                         Reply<void> done) {
  // An interval alone gets the default overhead share: 2 s becomes a cadence of 2 s and 0.02. No
  // interval is passed on as no cadence, not as an interval of zero.
  setScanPublishCadence(interval ? std::optional(ScanPublishCadence::make(
                                       *interval, ScanPublishCadence::defaultPublicationOverheadFraction))
                                 : std::nullopt,
                        replyQueue, std::move(done));
}

// The subscription is created on the queue, in line with the publications, so it starts either
// before or after a given one and never halfway through it.
void VolumeActor::indexUpdates(Executor& replyQueue, Reply<LatestValueSubscription<IndexUpdate>> reply) {
  onQueue<LatestValueSubscription<IndexUpdate>>([](VolumeActor& actor) { return actor.streams_->indexUpdates(); },
                                                replyQueue, std::move(reply));
}

std::future<LatestValueSubscription<IndexUpdate>> VolumeActor::indexUpdates() {
  using Subscription = LatestValueSubscription<IndexUpdate>;
  return awaitReply<Subscription>(
      [this](Executor& replyQueue, Reply<Subscription> reply) { indexUpdates(replyQueue, std::move(reply)); });
}

void VolumeActor::presentationUpdates(Executor& replyQueue,
                                      Reply<LatestValueSubscription<VolumeUpdateNotification>> reply) {
  // This stream carries notifications where indexUpdates carries index updates; both subscriptions
  // come from the same streams object, which shutdown ends.
  onQueue<LatestValueSubscription<VolumeUpdateNotification>>(
      [](VolumeActor& actor) { return actor.streams_->presentationUpdates(); }, replyQueue, std::move(reply));
}

std::future<LatestValueSubscription<VolumeUpdateNotification>> VolumeActor::presentationUpdates() {
  using Subscription = LatestValueSubscription<VolumeUpdateNotification>;
  return awaitReply<Subscription>(
      [this](Executor& replyQueue, Reply<Subscription> reply) { presentationUpdates(replyQueue, std::move(reply)); });
}

}  // namespace quorrel
