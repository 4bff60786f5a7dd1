#include "core/volume/actor/VolumeActor.h"

#include <random>

#include "core/volume/actor/VolumeActorScanTask.h"
#include "platform/fsevents/FileEventIds.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

constexpr std::int64_t overlayMemoryBudgetBytes = 134'217'728;
constexpr std::size_t overlayReservedFenceCount = 8'192;

std::uint64_t drawObservationSession() {
  std::random_device device;
  std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
  std::uniform_int_distribution<std::uint64_t> distribution(1, UINT64_MAX);
  return distribution(generator);
}

SharedItemMetadata constructionRootMetadata(const VolumeActorConfiguration& configuration,
                                            const FilesystemMetadataContext& context) {
  if (!configuration.filesystemMetadataCapturePolicy.capturesAnyItem()) {
    return nullptr;
  }
  return FilesystemItemMetadata::capture(nullptr, configuration.rootPath, NodeKind::directory, context.rootIdentity,
                                         context.observationGeneration);
}

FilesystemMetadataContext constructionContext(const std::string& rootPath, std::uint64_t session) {
  return {VolumeRootMetadataProbeResult::pathIdentity(rootPath), session * VolumeActor::observationGenerationMultiplier};
}

}  // namespace

const Logger& volumeActorLogger() {
  static const Logger logger("ca.norrick.Quorrel", "VolumeActor");
  return logger;
}

std::shared_ptr<VolumeActor> VolumeActor::make(VolumeActorConfiguration configuration, VolumeActorTestHooks hooks) {
  return std::shared_ptr<VolumeActor>(new VolumeActor(std::move(configuration), std::move(hooks)));
}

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
      initialScanMutationOverlay_(std::nullopt, overlayMemoryBudgetBytes, overlayReservedFenceCount),
      coverage_(configuration_.exclusions, configuration_.accessScope,
                configuration_.filesystemMetadataCapturePolicy),
      publication_(clock_, configuration_.publishPolicy),
      targetedRescans_(configuration_.rootPath) {
  streams_ = VolumeUpdateStreams::make(queue_, [this] {
    return VolumeUpdateStreams::PublicationState{publication_.indexVersion(), publication_.lastPublishedVersion()};
  });
}

VolumeActor::~VolumeActor() {
  if (scanTask_) {
    scanTask_->stop.request_stop();
  }
}

std::future<void> VolumeActor::start() {
  return onQueue<void>([](VolumeActor& actor) { actor.startOnQueue(); });
}

void VolumeActor::startOnQueue() {
  if (hasStarted_ || isShuttingDown_) {
    return;
  }
  hasStarted_ = true;
  if (tier_ == VolumeTier::liveLocal) {
    watch_.setFirstScanStartEventID(FileEventIds::current());
  }
  startPublishTask();
  pendingLivenessProbeAfterScan_ = tier_ == VolumeTier::liveLocal;
  scanRunState_ = ScanRunState::scanning;
  initialScanProgress_.reset();
  coverage_.reset(publication_.lastPublishedVersion());
  scheduleScanStatusDelivery(true);
  startScanTask(false);
}

std::future<void> VolumeActor::rescan() {
  return onQueue<void>([](VolumeActor& actor) { actor.rescanOnQueue(); });
}

std::future<void> VolumeActor::rescanIfAborted() {
  return onQueue<void>([](VolumeActor& actor) {
    if (actor.scanRunState_ == ScanRunState::abortedPartial) {
      actor.rescanOnQueue();
    }
  });
}

void VolumeActor::rescanOnQueue() {
  const bool ended = scanRunState_ == ScanRunState::abortedPartial || scanRunState_ == ScanRunState::complete;
  if (!ended || isShuttingDown_ || abortConvergencePending_) {
    return;
  }
  if (scanTask_) {
    scanTask_->stop.request_stop();  // not waited for: its generation is stale from here on
    scanTask_.reset();
  }
  // The new scan builds its tree from scratch: no recovery of the old one is still wanted.
  cancelTargetedRescanLoop();
  cancelFullRecovery();
  clearRecoveryQueues();
  dropScanBuilder();
  scanRunState_ = ScanRunState::scanning;
  initialScanProgress_.reset();
  coverage_.reset(publication_.lastPublishedVersion());
  scheduleScanStatusDelivery(true);
  pendingLivenessProbeAfterScan_ = tier_ == VolumeTier::liveLocal;
  cancelLivenessProbe();
  startScanTask(true);
}

void VolumeActor::clearRecoveryQueues() {
  targetedRescans_.clear();
  fullRecovery_.bufferedDeltas().removeAll();
  fullRecovery_.withdraw();
}

void VolumeActor::dropScanBuilder() {
  scanInProgress_ = false;
  initialScanMutationOverlay_.end();
  scanBuilder_.reset();
  scanBuilderGeneration_.reset();
  initialScanRootIdentityHandshakePending_ = false;
}

std::future<void> VolumeActor::shutdown() {
  return onQueue<void>([](VolumeActor& actor) { actor.shutdownOnQueue(); });
}

void VolumeActor::shutdownOnQueue() {
  if (isShuttingDown_) {
    return;
  }
  isShuttingDown_ = true;
  abortConvergencePending_ = false;
  closeActiveDiagnostics(ScanEventBufferDiagnosticState::cancelled);
  cancelPublishTask();
  if (scanTask_) {
    scanTask_->stop.request_stop();
    scanTask_.reset();
  }
  cancelTargetedRescanLoop();
  cancelFullRecovery();
  cancelOwnerCompaction();
  cancelLivenessProbe();
  cancelPendingStatusFlush();
  initialScanProgress_.reset();
  targetedRescans_.forgetProgress();
  (void)publishIfNeeded(true);
  dropScanBuilder();
  if (std::shared_ptr<FSEventSource> source = watch_.detachSource()) {
    source->stop();
  }
  streams_->finishShutdown();
}

std::future<VolumeActor::ScanAbortOutcome> VolumeActor::requestScanAbort() {
  auto promise = std::make_shared<std::promise<ScanAbortOutcome>>();
  std::future<ScanAbortOutcome> future = promise->get_future();
  queue_->post([self = shared_from_this(), promise] {
    self->performScanAbort(std::nullopt, false, [promise](ScanAbortOutcome outcome) { promise->set_value(outcome); });
  });
  return future;
}

std::future<bool> VolumeActor::abortScan() {
  return std::async(std::launch::deferred, [outcome = requestScanAbort()]() mutable {
    return outcome.get() == ScanAbortOutcome::aborted;
  });
}

std::future<bool> VolumeActor::abortScanWithReason(std::string reason) {
  auto promise = std::make_shared<std::promise<bool>>();
  std::future<bool> future = promise->get_future();
  queue_->post([self = shared_from_this(), promise, reason = std::move(reason)]() mutable {
    self->performScanAbort(std::move(reason), true, [promise](ScanAbortOutcome outcome) {
      promise->set_value(outcome == ScanAbortOutcome::aborted);
    });
  });
  return future;
}

std::future<void> VolumeActor::checkRootAvailability() {
  auto promise = std::make_shared<std::promise<void>>();
  std::future<void> future = promise->get_future();
  queue_->post([self = shared_from_this(), promise] {
    self->abortIfRootDisappeared([promise] { promise->set_value(); });
  });
  return future;
}

std::future<VolumeActorScanStatus> VolumeActor::scanStatus() {
  return onQueue<VolumeActorScanStatus>([](VolumeActor& actor) { return actor.scanStatusOnQueue(); });
}

std::future<VolumeStatusPresentationSnapshot> VolumeActor::statusPresentationSnapshot() {
  return onQueue<VolumeStatusPresentationSnapshot>(
      [](VolumeActor& actor) { return actor.statusPresentationSnapshotOnQueue(); });
}

std::future<VolumePresentationSnapshot> VolumeActor::presentationSnapshot(
    std::optional<VolumeChangeJournalCursor> cursor) {
  return onQueue<VolumePresentationSnapshot>([cursor](VolumeActor& actor) {
    return VolumePresentationSnapshot{actor.statusPresentationSnapshotOnQueue(),
                                      actor.streams_->changeJournal().snapshot(cursor)};
  });
}

std::future<SharedItemMetadata> VolumeActor::indexNode(std::string path) {
  return onQueue<SharedItemMetadata>([path = std::move(path)](VolumeActor& actor) { return actor.index_.metadata(path); });
}

std::future<std::optional<FilesystemMetadataLookup>> VolumeActor::publishedNode(std::string path,
                                                                                 std::uint64_t version) {
  return onQueue<std::optional<FilesystemMetadataLookup>>(
      [path = std::move(path), version](VolumeActor& actor) { return actor.publishedNodeOnQueue(path, version); });
}

std::future<std::optional<VolumeCompletenessBindingEvidence>> VolumeActor::completenessBindingEvidence(
    std::uint64_t version) {
  return onQueue<std::optional<VolumeCompletenessBindingEvidence>>(
      [version](VolumeActor& actor) { return actor.completenessBindingEvidenceOnQueue(version); });
}

std::future<std::uint64_t> VolumeActor::currentIndexVersion() {
  return onQueue<std::uint64_t>([](VolumeActor& actor) { return actor.publication_.indexVersion(); });
}

std::future<std::int64_t> VolumeActor::currentInitialScanSuccessfulSealCount() {
  return onQueue<std::int64_t>([](VolumeActor& actor) { return actor.initialScanSuccessfulSealCount_; });
}

std::future<std::uint64_t> VolumeActor::currentInitialScanMaximumMutableNodeShellCount() {
  return onQueue<std::uint64_t>([](VolumeActor& actor) { return actor.initialScanMaximumMutableNodeShellCount_; });
}

std::future<void> VolumeActor::setScanStatusSink(std::function<void(const VolumeActorScanStatus&)> sink) {
  return onQueue<void>([sink = std::move(sink)](VolumeActor& actor) mutable {
    actor.setScanStatusSinkOnQueue(std::move(sink));
  });
}

std::future<void> VolumeActor::setScanPublishCadence(std::optional<ScanPublishCadence> cadence) {
  return onQueue<void>([cadence](VolumeActor& actor) { actor.setScanPublishCadenceOnQueue(cadence); });
}

std::future<void> VolumeActor::setScanPublishInterval(std::optional<Clock::Duration> interval) {
  return setScanPublishCadence(interval ? std::optional(ScanPublishCadence::make(
                                              *interval, ScanPublishCadence::defaultPublicationOverheadFraction))
                                        : std::nullopt);
}

std::future<LatestValueSubscription<IndexUpdate>> VolumeActor::indexUpdates() {
  return onQueue<LatestValueSubscription<IndexUpdate>>([](VolumeActor& actor) { return actor.streams_->indexUpdates(); });
}

std::future<LatestValueSubscription<VolumeUpdateNotification>> VolumeActor::presentationUpdates() {
  return onQueue<LatestValueSubscription<VolumeUpdateNotification>>(
      [](VolumeActor& actor) { return actor.streams_->presentationUpdates(); });
}

}  // namespace quorrel
