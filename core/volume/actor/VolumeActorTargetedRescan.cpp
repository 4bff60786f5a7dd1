#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "core/index/tree/ScanComponentNamePool.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/recovery/TargetedRescanRoots.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace targeted_rescan_detail {
namespace {

constexpr Clock::Duration kDebounce = std::chrono::seconds(2);

std::string lastPathComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace
}  // namespace targeted_rescan_detail

// One subtree rescan, from its start to its end. Confined to the actor's queue.
struct VolumeActor::TargetedRescan {
  std::string path;
  std::stop_token stop;
  std::move_only_function<void()> done;
  // The files the subtree held before, and the identities it shares with the rest of the tree.
  std::unordered_set<std::string> previousFilePaths;
  std::unordered_set<HardlinkID> previousIdentities;
  std::unordered_set<HardlinkID> shared;
  // What the scan met.
  std::unordered_set<HardlinkID> seen;
  std::unordered_set<HardlinkID> repeated;
  std::vector<ScanRecord> records;
  std::unique_ptr<ScanBuilder> builder;
  VolumeIdentityLedger identities;
  bool hardLinkUnsafe = false;
  std::optional<ScanCompletion> terminal;
};

void VolumeActor::rescanSubtree(std::string path, bool immediate, Executor& replyQueue,
                                Reply<VolumeTargetedRescanOutcome> reply) {
  queue_->post([self = shared_from_this(), path = standardizePath(path), immediate,
                reply = postedTo<VolumeTargetedRescanOutcome>(replyQueue, std::move(reply))]() mutable {
    self->rescanSubtreeOnQueue(path, immediate, std::move(reply));
  });
}

std::future<VolumeTargetedRescanOutcome> VolumeActor::rescanSubtree(std::string path, bool immediate) {
  return awaitReply<VolumeTargetedRescanOutcome>(
      [this, &path, immediate](Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) {
        rescanSubtree(std::move(path), immediate, replyQueue, std::move(reply));
      });
}

void VolumeActor::rescanSubtreeOnQueue(const std::string& path, bool immediate, OutcomeReply reply) {
  if (const auto rejection = targetedRescanRejection(path)) {
    reply(*rejection);
    return;
  }
  if (path == configuration_.rootPath) {
    const bool fullRecoveryIdle =
        !fullRecoveryRequests_.isScanning() && !fullRecoveryRequests_.isRequested() && !fullRecovery_.isRunning();
    if (scanRunState_ == ScanRunState::scanning || abortConvergencePending_ || !fullRecoveryIdle) {
      reply(VolumeTargetedRescanOutcome::coveredByInFlightRescan);
      return;
    }
    rescanOnQueue();
    reply(scanRunState_ == ScanRunState::scanning ? VolumeTargetedRescanOutcome::escalatedToFullRescan
                                                  : VolumeTargetedRescanOutcome::rejectedUnavailable);
    return;
  }
  if (const auto disposition = targetedRescanDisposition(path)) {
    reply(*disposition);
    return;
  }
  startTargetedRescan(path, immediate, std::move(reply));
}

std::optional<VolumeTargetedRescanOutcome> VolumeActor::targetedRescanRejection(const std::string& path) const {
  if (isShuttingDown_ || streams_->unavailableReason()) {
    return VolumeTargetedRescanOutcome::rejectedUnavailable;
  }
  if (!TargetedRescanRoots::liesIn(path, configuration_.rootPath)) {
    return VolumeTargetedRescanOutcome::rejectedOutsideRoot;
  }
  if (configuration_.exclusions.isExcluded(path)) {
    return VolumeTargetedRescanOutcome::rejectedExcluded;
  }
  return std::nullopt;
}

std::optional<VolumeTargetedRescanOutcome> VolumeActor::targetedRescanDisposition(const std::string& path) {
  if (fullRecoveryRequests_.isScanning() || fullRecoveryRequests_.isRequested() || fullRecovery_.isRunning() ||
      targetedRescans_.covers(path, true)) {
    return VolumeTargetedRescanOutcome::coveredByInFlightRescan;
  }
  if (scanRunState_ == ScanRunState::complete && !abortConvergencePending_) {
    return std::nullopt;
  }
  // The loop starts when the scan completes.
  targetedRescans_.add({path});
  return VolumeTargetedRescanOutcome::queuedUntilScanCompletes;
}

void VolumeActor::startTargetedRescan(const std::string& path, bool immediate, OutcomeReply reply) {
  readPathStatus(path, {},
                 [weakActor = weak_from_this(), path, immediate,
                  reply = std::move(reply)](ScanIOResult<WatchPathStatus> read) mutable {
                   if (auto actor = weakActor.lock()) {
                     actor->startTargetedRescanAfterProbe(path, immediate, read, std::move(reply));
                   } else {
                     reply(VolumeTargetedRescanOutcome::rejectedUnavailable);
                   }
                 });
}

void VolumeActor::startTargetedRescanAfterProbe(const std::string& path, bool immediate,
                                                const ScanIOResult<WatchPathStatus>& read, OutcomeReply reply) {
  if (isShuttingDown_ || !read.hasValue()) {
    reply(VolumeTargetedRescanOutcome::rejectedUnavailable);
    return;
  }
  // The state may have changed while the path was read.
  if (const auto rejection = targetedRescanRejection(path)) {
    reply(*rejection);
    return;
  }
  if (const auto disposition = targetedRescanDisposition(path)) {
    reply(*disposition);
    return;
  }
  const WatchPathStatus& status = read.value();
  const bool isDirectory = status.status && S_ISDIR(status.status->st_mode);
  if (!isDirectory) {
    (void)reconcileOneItem(path, status);
    reply(VolumeTargetedRescanOutcome::started);
    return;
  }
  if (!immediate) {
    targetedRescans_.skipNextDebounce();
    targetedRescans_.add({path});
    ensureTargetedRescanLoop();
    reply(VolumeTargetedRescanOutcome::started);
    return;
  }
  const std::uint64_t versionBefore = publication_.indexVersion();
  runPendingTargetedRescans({path}, 0, targetedRescans_.stopToken(),
                            [this, versionBefore, reply = std::move(reply)]() mutable {
                              if (publication_.indexVersion() > versionBefore) {
                                reply(VolumeTargetedRescanOutcome::started);
                              } else if (fullRecoveryRequests_.isScanning() || fullRecoveryRequests_.isRequested()) {
                                reply(VolumeTargetedRescanOutcome::escalatedToFullRescan);
                              } else {
                                reply(VolumeTargetedRescanOutcome::rejectedUnavailable);
                              }
                            });
}

bool VolumeActor::reconcileOneItem(const std::string& path, const WatchPathStatus& read) {
  const std::uint8_t outcome = read.status ? applyReconciledPath(path, &*read.status, std::nullopt)
                                           : applyReconciledPath(path, nullptr, read.error);
  if (outcome == reconciledIgnored || outcome == reconciledRemovalNothing) {
    return false;
  }
  invalidationCounter_ += 1;
  if (!initialScanRootIdentityHandshakePending_) {
    recordIndexMutation();
  }
  (void)publishIfNeeded(false);
  if (!isShuttingDown_) {
    broadcast(IndexUpdate::Kind::fsEventDelta, std::nullopt, {path});
  }
  return true;
}

void VolumeActor::ensureTargetedRescanLoop() {
  if (scanRunState_ == ScanRunState::scanning) {
    return;
  }
  const std::optional<std::uint64_t> loop = targetedRescans_.startLoop();
  if (!loop) {
    return;
  }
  queue_->post([weakActor = weak_from_this(), generation = *loop] {
    if (auto actor = weakActor.lock()) {
      actor->targetedRescanLoopPass(generation, true);
    }
  });
}

void VolumeActor::cancelTargetedRescanLoop() { targetedRescans_.cancelLoop(); }

void VolumeActor::targetedRescanLoopPass(std::uint64_t generation, bool firstPass) {
  if (!targetedRescans_.isCurrentLoop(generation)) {
    return;  // cancelled; the canceller ended the loop
  }
  if (isShuttingDown_ || (!firstPass && fullRecoveryRequests_.isScanning())) {
    endTargetedRescanLoop(generation);
    return;
  }
  if (targetedRescans_.takeDebounceSkip()) {
    takeTargetedRescanPass(generation);
    return;
  }
  // Bursts of folder events are gathered for a while and rescanned together.
  targetedRescans_.holdDebounce(clock_.scheduleAfter(
      targeted_rescan_detail::kDebounce, [weakActor = weak_from_this(), queue = queue_, generation] {
        queue->post([weakActor, generation] {
          if (auto actor = weakActor.lock()) {
            actor->takeTargetedRescanPass(generation);
          }
        });
      }));
}

void VolumeActor::takeTargetedRescanPass(std::uint64_t generation) {
  if (!targetedRescans_.isCurrentLoop(generation)) {
    return;
  }
  targetedRescans_.debounceEnded();
  if (isShuttingDown_ || !targetedRescans_.hasPending()) {
    endTargetedRescanLoop(generation);
    return;
  }
  runPendingTargetedRescans(targetedRescans_.takePending(), 0, targetedRescans_.stopToken(), [this, generation] {
    targetedRescanLoopPass(generation, false);
  });
}

void VolumeActor::endTargetedRescanLoop(std::uint64_t generation) {
  targetedRescans_.endLoop(generation);
}

void VolumeActor::runPendingTargetedRescans(std::vector<std::string> paths, std::size_t next, std::stop_token stop,
                                            std::move_only_function<void()> done) {
  for (; next < paths.size(); ++next) {
    if (isShuttingDown_ || stop.stop_requested()) {
      done();  // the rest is dropped with the queue
      return;
    }
    if (fullRecoveryRequests_.isScanning()) {
      // Kept for after the recovery.
      std::vector<std::string> rest(paths.begin() + static_cast<std::ptrdiff_t>(next), paths.end());
      targetedRescans_.add(rest);
      done();
      return;
    }
    const std::string path = paths[next];
    if (configuration_.exclusions.isExcluded(path) || targetedRescans_.covers(path, false)) {
      continue;
    }
    if (path == configuration_.rootPath) {
      fullRecovery_.requestFullRecovery(WatchRecoveryTrigger::targetedScopeOverflow);
      continue;
    }
    performTargetedRescan(path, stop,
                          [this, paths = std::move(paths), next, stop, done = std::move(done)]() mutable {
                            if (fullRecoveryRequests_.isRequested()) {
                              // The full recovery covers the rest of the pass.
                              fullRecovery_.requestFullRecovery(std::nullopt);
                              done();
                              return;
                            }
                            runPendingTargetedRescans(std::move(paths), next + 1, stop, std::move(done));
                          });
    return;
  }
  done();
}

void VolumeActor::performTargetedRescan(const std::string& path, std::stop_token stop,
                                        std::move_only_function<void()> done) {
  auto rescan = std::make_shared<TargetedRescan>();
  rescan->path = path;
  rescan->stop = stop;
  rescan->done = std::move(done);
  targetedRescans_.beginRescan(path);
  scheduleScanStatusDelivery(true);
  readPathStatus(path, std::move(stop), [weakActor = weak_from_this(), rescan](ScanIOResult<WatchPathStatus> read) {
    if (auto actor = weakActor.lock()) {
      actor->targetedRescanAfterProbe(rescan, std::move(read));
    }
  });
}

void VolumeActor::targetedRescanAfterProbe(const std::shared_ptr<TargetedRescan>& rescan,
                                           ScanIOResult<WatchPathStatus> read) {
  if (isShuttingDown_ || rescan->stop.stop_requested()) {
    finishTargetedRescan(*rescan);
    return;
  }
  if (!read.hasValue()) {
    cancelTargetedRescanLoop();
    targetedRescans_.clearPending();
    if (tier_ == VolumeTier::liveLocal && !degradationReason_) {
      stopWatch(std::string(subtreeCheckUnfinishedReason), true);
    }
    finishTargetedRescan(*rescan);
    return;
  }
  const WatchPathStatus& status = read.value();
  if (!status.status || !S_ISDIR(status.status->st_mode)) {
    // Gone, or no longer a folder, since it was queued: re-reading that one item is the rescan.
    (void)reconcileOneItem(rescan->path, status);
    finishTargetedRescan(*rescan);
    return;
  }
  TargetedRescan& state = *rescan;
  const FileStat rootStat = FileStat::fromStat(*status.status);
  const FilesystemMetadataCapturePolicy& policy = configuration_.filesystemMetadataCapturePolicy;
  const auto heldMetadata = static_cast<std::int64_t>(index_.metadataStore().recordCount());
  const bool capturesRoot = policy.type == FilesystemMetadataCapturePolicy::Type::unbounded ||
                            (policy.type == FilesystemMetadataCapturePolicy::Type::bounded &&
                             heldMetadata < policy.maximumItems);
  const std::uint64_t generation = observationGeneration(scanGeneration_);
  SharedItemMetadata rootMetadata =
      capturesRoot ? FilesystemItemMetadata::capture(&rootStat, state.path, NodeKind::directory,
                                                     filesystemMetadataContext_.rootIdentity, generation)
                   : nullptr;
  auto namePool = std::make_shared<ScanComponentNamePool>();
  const HardlinkID rootIdentity{rootStat.device, rootStat.inode};
  const std::string rootName = state.path == configuration_.rootPath
                                   ? configuration_.rootPath
                                   : targeted_rescan_detail::lastPathComponent(state.path);
  state.builder = std::make_unique<ScanBuilder>(state.path, rootName, std::move(rootMetadata), rootIdentity, policy,
                                                namePool, std::nullopt);
  collectPreviousSubtree(state);
  state.identities = VolumeIdentityLedger(identities_.domain().primaryDevice, namePool, state.path, rootIdentity);

  std::vector<std::string> priorityPaths;
  if (configuration_.scanPriorityPathsProvider) {
    priorityPaths = configuration_.scanPriorityPathsProvider();
  }
  Scanner scanner(state.path, configuration_.exclusions, std::move(priorityPaths), generation, policy,
                  heldMetadata + (capturesRoot ? 1 : 0), clock_);
  scanner.metadataRootIdentityOverride = filesystemMetadataContext_.rootIdentity;
  runRecoveryScan(
      std::move(scanner), rescan->stop, ScanEventBufferDiagnosticKind::targetedRecovery,
      [this, rescan](ScanEvent& event) { return handleTargetedRescanEvent(*rescan, event); },
      [this, rescan](std::optional<Uuid> diagnosticsIdentifier) {
        scanBufferDiagnosticsStore_.finish(diagnosticsIdentifier, recoveryDiagnosticState(rescan->terminal));
        decideTargetedRescan(rescan);
      });
}

void VolumeActor::collectPreviousSubtree(TargetedRescan& rescan) {
  for (const IndexedFilesystemPath& file : indexedPathsInIndex(rescan.path).files) {
    rescan.previousFilePaths.insert(file.path);
    if (file.identity) {
      rescan.previousIdentities.insert(*file.identity);
    }
  }
  for (const HardlinkID& identity : rescan.previousIdentities) {
    if (identities_.containment(identity, rescan.previousFilePaths) == FileIdentityContainment::someOutside) {
      rescan.shared.insert(identity);
    }
  }
}

bool VolumeActor::handleTargetedRescanEvent(TargetedRescan& rescan, ScanEvent& event) {
  if (isShuttingDown_) {
    return false;
  }
  if (auto* records = std::get_if<std::vector<ScanRecord>>(&event)) {
    for (ScanRecord& record : *records) {
      handleTargetedRescanRecord(rescan, std::move(record));
      if (rescan.hardLinkUnsafe) {
        return false;
      }
    }
  } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
    sealCompletedDirectories(*rescan.builder, *completions);
  } else if (const auto* progress = std::get_if<ScanProgress>(&event)) {
    targetedRescans_.setProgress(*progress);
    scheduleScanStatusDelivery(false);
  } else if (const auto* completion = std::get_if<ScanCompletion>(&event)) {
    rescan.terminal = *completion;
    return false;
  }
  return true;
}

void VolumeActor::handleTargetedRescanRecord(TargetedRescan& rescan, ScanRecord record) {
  if (record.kind == NodeKind::file && record.hardlink) {
    const HardlinkID identity = *record.hardlink;
    const FileIdentityContainment containment = identities_.containment(identity, rescan.previousFilePaths);
    if (containment == FileIdentityContainment::someOutside) {
      rescan.shared.insert(identity);
    } else if (containment == FileIdentityContainment::undetermined && !scanBuilder_ &&
               !rescan.previousIdentities.contains(identity)) {
      rescan.hardLinkUnsafe = true;  // a name elsewhere that cannot be found: sizes cannot be settled here
      return;
    }
    if (!rescan.seen.insert(identity).second) {
      rescan.repeated.insert(identity);
    }
    if (!rescan.shared.contains(identity) && rescan.repeated.contains(identity)) {
      // A further name of a file met earlier in this subtree: its size counts once.
      if ((record.packedFlags & 0b11) == 1) {
        record.storedSize = 0;
      }
      record.packedFlags |= 0b11;
    }
  }
  rescan.records.push_back(record);
  const std::optional<std::int64_t> charge =
      rescan.identities.registerScanRecord(record, *rescan.builder, false, rescan.shared);
  if (!charge) {
    rescan.hardLinkUnsafe = true;
    return;
  }
  if (scanBuilder_) {
    ScanRecord forInitialScan = record;
    if (recordInitialScanIdentities(forInitialScan)) {
      initialIdentityReconciliationPending_ = true;
    }
  }
  rescan.builder->insert(record.path, *charge, record.mtime, record.kind, std::move(record.metadata), record.hardlink,
                         record.metadataCaptureDisposition, record.fileLinkMultiplicity());
}

void VolumeActor::decideTargetedRescan(const std::shared_ptr<TargetedRescan>& rescan) {
  if (rescan->hardLinkUnsafe) {
    fullRecovery_.requestFullRecovery(std::nullopt);
    finishTargetedRescan(*rescan);
    return;
  }
  BoundedFSDeltaAccumulator::Drained drained = targetedRescans_.bufferedDeltas().drain();
  if (isShuttingDown_ || fullRecoveryRequests_.isRequested() || drained.overflowed) {
    finishTargetedRescan(*rescan);
    return;
  }
  const std::optional<ScanCompletion>& terminal = rescan->terminal;
  if (!terminal || terminal->kind != ScanCompletion::Kind::completed) {
    const bool interrupted = !terminal || terminal->kind == ScanCompletion::Kind::cancelled;
    const bool stillWanted = !rescan->stop.stop_requested() && scanRunState_ == ScanRunState::complete;
    if (!interrupted || stillWanted) {
      fullRecovery_.requestFullRecovery(WatchRecoveryTrigger::targetedRecoveryFailed);
    }
    finishTargetedRescan(*rescan);
    return;
  }
  examineReplay(
      std::move(drained.deltas), &targetedRescans_.bufferedDeltas(),
      [this, rescan] { return !isShuttingDown_ && !fullRecoveryRequests_.isRequested() && !rescan->stop.stop_requested(); },
      [this, rescan](const std::vector<FSDelta>* ready) {
        if (ready != nullptr) {
          installTargetedRescan(*rescan, *ready);
        }
        finishTargetedRescan(*rescan);
      });
}

void VolumeActor::installTargetedRescan(TargetedRescan& rescan, const std::vector<FSDelta>& replay) {
  if (!scanBuilder_ && !holdsParentFolder(rescan.path)) {
    // A folder above went away while the subtree was scanned: installing would bring it back. The
    // watch applied the move or removal, and a moved folder is queued for a rescan of its own.
    return;
  }
  if (!scanBuilder_) {
    IndexNode subtree = rescan.builder->snapshot();
    // What the subtree holds now: changes applied while it was scanned already retired some of
    // what it held at the start, and added others.
    const ScanBuilder::IndexedPaths replaced = indexedPathsInIndex(rescan.path);
    const std::unordered_set<HardlinkID> sharedSinceMet = identitiesSharedSinceMet(rescan, replaced.files);
    rescan.shared.insert(sharedSinceMet.begin(), sharedSinceMet.end());
    const std::unordered_map<HardlinkID, std::int64_t> liveSizes =
        identities_.liveSharedFileSizes(liveTree_, rescan.shared);
    if (!applyRemovedPath(replaced.files, replaced.directories)) {
      fullRecovery_.requestFullRecovery(std::nullopt);
      return;
    }
    index_.replaceSubtree(rescan.path, subtree, rescan.builder->metadataSnapshot());
    if (subtree.kind() == NodeKind::directory && subtree.filesystemIdentity()) {
      identities_.storeDirectoryPath(*subtree.filesystemIdentity(), rescan.path);
    }
    // The subtree's tree charged these files before a name outside appeared: that name's owner
    // carries the size now, as for any file shared with the rest of the tree.
    for (const ScanRecord& record : rescan.records) {
      if (record.kind == NodeKind::file && record.hardlink && sharedSinceMet.contains(*record.hardlink)) {
        upsertIndexedItem(record.path, 0);
      }
    }
    for (const ScanRecord& record : rescan.records) {
      const bool repeated = record.hardlink && rescan.repeated.contains(*record.hardlink);
      identities_.registerInstalledRecord(liveTree_, record, repeated, isSnapshotTier());
    }
    identities_.settleSharedFiles(liveTree_, rescan.records, rescan.shared, liveSizes);
  }
  for (const FSDelta& delta : replay) {
    (void)applyWatchDelta(delta);
  }
  if (!initialScanRootIdentityHandshakePending_) {
    recordIndexMutation();
  }
  (void)publishIfNeeded(false);
  if (!isShuttingDown_) {
    broadcast(IndexUpdate::Kind::targetedRescan, std::nullopt, {rescan.path});
  }
}

std::unordered_set<HardlinkID> VolumeActor::identitiesSharedSinceMet(
    const TargetedRescan& rescan, const std::vector<IndexedFilesystemPath>& subtreeFiles) const {
  std::unordered_set<std::string> within;
  for (const IndexedFilesystemPath& file : subtreeFiles) {
    within.insert(file.path);
  }
  std::unordered_set<HardlinkID> shared;
  for (const HardlinkID& identity : rescan.seen) {
    if (!rescan.shared.contains(identity) &&
        identities_.containment(identity, within) == FileIdentityContainment::someOutside) {
      shared.insert(identity);
    }
  }
  return shared;
}

bool VolumeActor::holdsParentFolder(const std::string& path) const {
  if (path == configuration_.rootPath) {
    return true;
  }
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
  const IndexNode* node = indexNodeAt(parent);
  return node != nullptr && node->kind() == NodeKind::directory;
}

void VolumeActor::finishTargetedRescan(TargetedRescan& rescan) {
  targetedRescans_.endRescan(rescan.path);
  scheduleScanStatusDelivery(true);
  if (rescan.done) {
    std::exchange(rescan.done, nullptr)();
  }
}

}  // namespace quorrel
