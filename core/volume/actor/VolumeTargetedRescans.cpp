/*
 * Rescans one folder at a time and swaps the result into the live tree. A path goes through
 * perform, afterProbe, the host's scan (which feeds handleEvent and handleRecord), decide and
 * install, with one shared Rescan carrying the state from step to step. The steps from the probe
 * on run from replies of the host, so shutdown, stop and full recovery are tested again along the
 * way. A path that perform takes ends in finish, whose continuation lets runPending go on to the
 * next one.
 */
#include "core/volume/actor/VolumeTargetedRescans.h"

#include <sys/stat.h>

#include <chrono>
#include <utility>

#include "core/index/tree/ScanComponentNamePool.h"
#include "core/volume/recovery/TargetedRescanRoots.h"

namespace quorrel {
namespace {

constexpr Clock::Duration kTargetedRescanDebounce = std::chrono::seconds(2);

std::string lastRescannedPathComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "/a/b" gives "/a", and "/a" gives "/" because cutting at index 0 would leave an empty string. A
// path without a slash comes back whole.
std::string rescannedParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

// One subtree rescan, from its start to its end. Confined to the actor's queue.
struct VolumeTargetedRescans::Rescan {
  std::string path;
  std::stop_token stop;
  // Continues the pass. finish empties it before the call, so it runs at most once.
  Task done;
  // The files the subtree held before, and the identities it shares with the rest of the tree.
  std::unordered_set<std::string> previousFilePaths;
  std::unordered_set<HardlinkID> previousIdentities;
  // Starts with what collectPreviousSubtree finds, then grows in handleRecord and once more in
  // install, as names outside the subtree come to light.
  std::unordered_set<HardlinkID> shared;
  // What the scan met.
  std::unordered_set<HardlinkID> seen;
  // Identities met under at least two names during this scan; the first sighting goes to `seen`
  // alone.
  std::unordered_set<HardlinkID> repeated;
  std::vector<ScanRecord> records;
  std::vector<ScanUnreadableObservation> unreadable;
  std::int64_t unreadableCount = 0;
  std::int64_t expectedUnreadableCount = 0;
  std::unique_ptr<ScanBuilder> builder;
  VolumeIdentityLedger identities;
  // Once set, the scan is stopped and decide asks for a full recovery in place of installing the
  // builder's tree.
  bool hardLinkUnsafe = false;
  // Stays empty when the scan ends without a completion event; decide treats that like a cancelled
  // scan.
  std::optional<ScanCompletion> terminal;
};

// Keeps references only, so all five arguments must outlive this object.
VolumeTargetedRescans::VolumeTargetedRescans(const VolumeActorConfiguration& configuration,
                                             VolumeTargetedRescanQueue& queue,
                                             VolumeFullRecoveryRequests& fullRecoveryRequests,
                                             VolumeFullRecovery& fullRecovery, Host& host)
    : configuration_(configuration),
      queue_(queue),
      fullRecoveryRequests_(fullRecoveryRequests),
      fullRecovery_(fullRecovery),
      host_(host) {}

void VolumeTargetedRescans::rescanSubtree(const std::string& path, bool immediate, OutcomeReply reply) {
  if (const auto refused = rejection(path)) {
    reply(*refused);
    return;
  }
  // The root is not rescanned as a subtree: the request becomes a scan of the whole root, or
  // counts as covered when one is running, requested or being aborted.
  if (path == configuration_.rootPath) {
    const bool fullRecoveryIdle =
        !fullRecoveryRequests_.isScanning() && !fullRecoveryRequests_.isRequested() && !fullRecovery_.isRunning();
    if (host_.scanIsRunning() || host_.abortIsPending() || !fullRecoveryIdle) {
      reply(VolumeTargetedRescanOutcome::coveredByInFlightRescan);
      return;
    }
    host_.rescanRoot();
    // rescanRoot returns nothing, so whether it could start is read from the scan state right
    // after the call.
    reply(host_.scanIsRunning() ? VolumeTargetedRescanOutcome::escalatedToFullRescan
                                : VolumeTargetedRescanOutcome::rejectedUnavailable);
    return;
  }
  if (const auto settled = disposition(path)) {
    reply(*settled);
    return;
  }
  // The empty stop token keeps this first probe independent of the loop: cancelLoop does not stop
  // it, and startAfterProbe checks the state anew.
  host_.readPathStatus(path, {}, [this, path, immediate, reply = std::move(reply)](
                                     ScanIOResult<WatchPathStatus> read) mutable {
    startAfterProbe(path, immediate, read, std::move(reply));
  });
}

std::optional<VolumeTargetedRescanOutcome> VolumeTargetedRescans::rejection(const std::string& path) const {
  if (host_.isShuttingDown() || host_.isUnavailable()) {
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

// An empty result means the rescan may start now. Otherwise the request is settled, and in the
// last case the call has also put the path in the waiting set, so this is more than a query.
std::optional<VolumeTargetedRescanOutcome> VolumeTargetedRescans::disposition(const std::string& path) {
  if (fullRecoveryRequests_.isScanning() || fullRecoveryRequests_.isRequested() || fullRecovery_.isRunning() ||
      queue_.covers(path, true)) {
    return VolumeTargetedRescanOutcome::coveredByInFlightRescan;
  }
  if (host_.scanIsComplete() && !host_.abortIsPending()) {
    return std::nullopt;
  }
  // The loop starts when the scan completes.
  queue_.add({path});
  return VolumeTargetedRescanOutcome::queuedUntilScanCompletes;
}

void VolumeTargetedRescans::startAfterProbe(const std::string& path, bool immediate,
                                            const ScanIOResult<WatchPathStatus>& read, OutcomeReply reply) {
  if (host_.isShuttingDown() || !read.hasValue()) {
    reply(VolumeTargetedRescanOutcome::rejectedUnavailable);
    return;
  }
  // The state may have changed while the path was read.
  if (const auto refused = rejection(path)) {
    reply(*refused);
    return;
  }
  if (const auto settled = disposition(path)) {
    reply(*settled);
    return;
  }
  const WatchPathStatus& status = read.value();
  const bool isDirectory = status.status && S_ISDIR(status.status->st_mode);
  // An item that is missing or not a folder has no subtree to scan, so it is reconciled on its
  // own. The reply is `started` whether or not that changed the tree.
  if (!isDirectory) {
    (void)host_.reconcileItem(path, status);
    reply(VolumeTargetedRescanOutcome::started);
    return;
  }
  if (!immediate) {
    queue_.skipNextDebounce();
    queue_.add({path});
    ensureTargetedRescanLoop();
    reply(VolumeTargetedRescanOutcome::started);
    return;
  }
  // An immediate rescan runs outside the loop, and runPending's continuation carries no result, so
  // the outcome is worked out from the index version. With 7 before and 8 after, the reply is
  // `started`; still at 7, it depends on whether a full recovery was requested or is scanning. The
  // version must be read before the run begins.
  const std::uint64_t versionBefore = host_.indexVersion();
  runPending({path}, 0, queue_.stopToken(), [this, versionBefore, reply = std::move(reply)]() mutable {
    if (host_.indexVersion() > versionBefore) {
      reply(VolumeTargetedRescanOutcome::started);
    } else if (fullRecoveryRequests_.isScanning() || fullRecoveryRequests_.isRequested()) {
      reply(VolumeTargetedRescanOutcome::escalatedToFullRescan);
    } else {
      reply(VolumeTargetedRescanOutcome::rejectedUnavailable);
    }
  });
}

void VolumeTargetedRescans::ensureTargetedRescanLoop() {
  if (host_.scanIsRunning()) {
    return;
  }
  // startLoop marks the loop as running, so further calls before it ends get no generation and
  // start no second loop.
  const std::optional<std::uint64_t> loop = queue_.startLoop();
  if (!loop) {
    return;
  }
  host_.post([this, generation = *loop] { loopPass(generation, true); });
}

void VolumeTargetedRescans::loopPass(std::uint64_t generation, bool firstPass) {
  if (!queue_.isCurrentLoop(generation)) {
    return;  // cancelled; the canceller ended the loop
  }
  // A full recovery scan ends the loop only after its first pass. In a first pass runPending puts
  // the paths back and the loopPass that follows ends here; without this test the loop would take
  // the same paths and put them back after each debounce until the recovery was over.
  if (host_.isShuttingDown() || (!firstPass && fullRecoveryRequests_.isScanning())) {
    queue_.endLoop(generation);
    return;
  }
  if (queue_.takeDebounceSkip()) {
    takePass(generation);
    return;
  }
  // Bursts of folder events are gathered for a while and rescanned together.
  queue_.holdDebounce(host_.postAfter(kTargetedRescanDebounce, [this, generation] { takePass(generation); }));
}

void VolumeTargetedRescans::takePass(std::uint64_t generation) {
  if (!queue_.isCurrentLoop(generation)) {
    return;
  }
  queue_.debounceEnded();
  if (host_.isShuttingDown() || !queue_.hasPending()) {
    queue_.endLoop(generation);
    return;
  }
  // The continuation runs even when the pass was stopped early. After a cancel it carries an old
  // generation, so loopPass returns without touching a newer loop.
  runPending(queue_.takePending(), 0, queue_.stopToken(), [this, generation] { loopPass(generation, false); });
}

void VolumeTargetedRescans::runPending(std::vector<std::string> paths, std::size_t next, std::stop_token stop,
                                       Task done) {
  // The loop itself only steps over paths that need no scan. The first path that does goes to
  // perform and the function returns; the continuation calls back with next + 1. For three paths
  // with the first excluded, index 1 is performed here and index 2 in the call that follows, so
  // the rescans of one pass do not overlap.
  for (; next < paths.size(); ++next) {
    if (host_.isShuttingDown() || stop.stop_requested()) {
      done();  // the rest is dropped with the queue
      return;
    }
    if (fullRecoveryRequests_.isScanning()) {
      // Kept for after the recovery.
      std::vector<std::string> rest(paths.begin() + static_cast<std::ptrdiff_t>(next), paths.end());
      queue_.add(rest);
      done();
      return;
    }
    // Copied because `paths` is moved into the continuation in the same call that receives `path`.
    const std::string path = paths[next];
    if (configuration_.exclusions.isExcluded(path) || queue_.covers(path, false)) {
      continue;
    }
    if (path == configuration_.rootPath) {
      fullRecovery_.requestFullRecovery(WatchRecoveryTrigger::targetedScopeOverflow);
      continue;
    }
    perform(path, stop, [this, paths = std::move(paths), next, stop, done = std::move(done)]() mutable {
      if (fullRecoveryRequests_.isRequested()) {
        // The full recovery covers the rest of the pass.
        fullRecovery_.requestFullRecovery(std::nullopt);
        done();
        return;
      }
      runPending(std::move(paths), next + 1, stop, std::move(done));
    });
    return;
  }
  done();
}

void VolumeTargetedRescans::perform(const std::string& path, std::stop_token stop, Task done) {
  auto rescan = std::make_shared<Rescan>();
  rescan->path = path;
  rescan->stop = stop;
  rescan->done = std::move(done);
  // Marked in flight before the status is read, so changes reported during that read are already
  // buffered for the replay.
  queue_.beginRescan(path);
  host_.statusChanged(true);
  host_.readPathStatus(path, std::move(stop), [this, rescan](ScanIOResult<WatchPathStatus> read) {
    afterProbe(rescan, std::move(read));
  });
}

void VolumeTargetedRescans::afterProbe(const std::shared_ptr<Rescan>& rescan, ScanIOResult<WatchPathStatus> read) {
  if (host_.isShuttingDown() || rescan->stop.stop_requested()) {
    finish(*rescan);
    return;
  }
  if (!read.hasValue()) {
    // The cancel has to come before finish. It requests a stop on the token this pass holds, so
    // when finish runs the continuation, runPending drops the remaining paths and does not probe
    // them too.
    cancelTargetedRescanLoop();
    queue_.clearPending();
    if (host_.watchesLive() && !host_.isDegraded()) {
      host_.stopWatch(std::string(subtreeCheckUnfinishedReason));
    }
    finish(*rescan);
    return;
  }
  const WatchPathStatus& status = read.value();
  if (!status.status || !S_ISDIR(status.status->st_mode)) {
    // Gone, or no longer a folder, since it was queued: re-reading that one item is the rescan.
    (void)host_.reconcileItem(rescan->path, status);
    finish(*rescan);
    return;
  }
  Rescan& state = *rescan;
  const FileStat rootStat = FileStat::fromStat(*status.status);
  const FilesystemMetadataCapturePolicy& policy = configuration_.filesystemMetadataCapturePolicy;
  const std::int64_t heldMetadata = host_.heldMetadataCount();
  // The root's own metadata counts against a bounded limit. With a maximum of 100 and 99 held, the
  // root is captured and the scanner starts from 100; with 100 held, the root is left out and the
  // scanner still starts from 100.
  const bool capturesRoot = policy.type == FilesystemMetadataCapturePolicy::Type::unbounded ||
                            (policy.type == FilesystemMetadataCapturePolicy::Type::bounded &&
                             heldMetadata < policy.maximumItems);
  const std::uint64_t generation = host_.observationGeneration();
  const FilesystemMetadataContext& context = host_.metadataContext();
  SharedItemMetadata rootMetadata =
      capturesRoot
          ? FilesystemItemMetadata::capture(&rootStat, state.path, NodeKind::directory, context.rootIdentity, generation)
          : nullptr;
  auto namePool = std::make_shared<ScanComponentNamePool>();
  const HardlinkID rootIdentity{rootStat.device, rootStat.inode};
  const std::string rootName =
      state.path == configuration_.rootPath ? configuration_.rootPath : lastRescannedPathComponent(state.path);
  state.builder = std::make_unique<ScanBuilder>(state.path, rootName, std::move(rootMetadata), rootIdentity, policy,
                                                namePool, std::nullopt);
  state.builder->setRootModificationTime(rootStat.modificationTime);
  // Must be filled before the scan starts: handleRecord judges every hard link against these
  // paths.
  collectPreviousSubtree(state);
  state.identities =
      VolumeIdentityLedger(host_.liveLedger().domain().primaryDevice, namePool, state.path, rootIdentity);

  std::vector<std::string> priorityPaths;
  if (configuration_.scanPriorityPathsProvider) {
    priorityPaths = configuration_.scanPriorityPathsProvider();
  }
  Scanner scanner(state.path, configuration_.exclusions, std::move(priorityPaths), generation, policy,
                  heldMetadata + (capturesRoot ? 1 : 0), *configuration_.clock);
  // The scan starts at a subfolder, but its metadata is captured against the volume's root
  // identity, as the root metadata above was.
  scanner.metadataRootIdentityOverride = context.rootIdentity;
  // Both callbacks hold the shared Rescan, which keeps it alive until the scan has ended and
  // decide has run.
  host_.runScan(
      std::move(scanner), rescan->stop, ScanEventBufferDiagnosticKind::targetedRecovery,
      [this, rescan](ScanEvent& event) { return handleEvent(*rescan, event); },
      [this, rescan](std::optional<Uuid> diagnosticsIdentifier) {
        host_.finishScanDiagnostics(diagnosticsIdentifier, rescan->terminal);
        decide(rescan);
      });
}

void VolumeTargetedRescans::collectPreviousSubtree(Rescan& rescan) {
  for (const IndexedFilesystemPath& file : host_.liveLedgerTree().indexedPaths(rescan.path).files) {
    rescan.previousFilePaths.insert(file.path);
    if (file.identity) {
      rescan.previousIdentities.insert(*file.identity);
    }
  }
  // A second loop is needed because containment compares against the complete set of paths. If
  // "/a/x" and "/a/y" are one file and only "/a/x" had been inserted, "/a/y" would look like a
  // name outside the subtree.
  for (const HardlinkID& identity : rescan.previousIdentities) {
    if (host_.liveLedger().containment(identity, rescan.previousFilePaths) == FileIdentityContainment::someOutside) {
      rescan.shared.insert(identity);
    }
  }
}

// Returns whether the scan should go on; false on shutdown, on a hard link that cannot be settled
// and after the completion event.
bool VolumeTargetedRescans::handleEvent(Rescan& rescan, ScanEvent& event) {
  if (host_.isShuttingDown()) {
    return false;
  }
  if (auto* records = std::get_if<std::vector<ScanRecord>>(&event)) {
    for (ScanRecord& record : *records) {
      handleRecord(rescan, std::move(record));
      if (rescan.hardLinkUnsafe) {
        return false;
      }
    }
  } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
    host_.sealCompletedDirectories(*rescan.builder, *completions);
  } else if (const auto* update = std::get_if<ScanUnreadableUpdate>(&event)) {
    if (update->replacedPath) {
      std::erase_if(rescan.unreadable, [&](const auto& observation) { return observation.path == *update->replacedPath; });
    }
    rescan.unreadable.push_back(update->observation);
    // The counts only rise. Updates and progress events both report them, and an event with a
    // lower number must not undo a higher one.
    rescan.unreadableCount = std::max(rescan.unreadableCount, update->observedCount);
    rescan.expectedUnreadableCount = std::max(rescan.expectedUnreadableCount, update->expectedSystemRestrictionCount);
  } else if (const auto* progress = std::get_if<ScanProgress>(&event)) {
    if (progress->unreadableCount > rescan.unreadableCount) {
      rescan.unreadableCount = progress->unreadableCount;
      // The expected count moves together with the total it belongs to. Holding 3, a progress of 5
      // replaces both, while a progress of 2 leaves both alone; when no expected count is given
      // the old one stays.
      rescan.expectedUnreadableCount = progress->expectedSystemUnreadableCount.value_or(rescan.expectedUnreadableCount);
    }
    queue_.setProgress(*progress);
    host_.statusChanged(false);
  } else if (const auto* completion = std::get_if<ScanCompletion>(&event)) {
    rescan.terminal = *completion;
    return false;
  }
  return true;
}

void VolumeTargetedRescans::handleRecord(Rescan& rescan, ScanRecord record) {
  if (record.kind == NodeKind::file && record.hardlink) {
    const HardlinkID identity = *record.hardlink;
    // A name outside the subtree marks the file as shared. When the ledger cannot tell, the rescan
    // goes on only if the initial scan is still building or the subtree already held this
    // identity.
    const FileIdentityContainment containment = host_.liveLedger().containment(identity, rescan.previousFilePaths);
    if (containment == FileIdentityContainment::someOutside) {
      rescan.shared.insert(identity);
    } else if (containment == FileIdentityContainment::undetermined && !host_.initialScanIsBuilding() &&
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
  // The copy is taken before the metadata is moved out below, since install goes through these
  // records again to register them in the live ledger.
  rescan.records.push_back(record);
  // The ledger decides which size the tree is charged for this name. No answer means the size
  // cannot be settled, and the whole rescan is given up.
  const std::optional<std::int64_t> charge =
      rescan.identities.registerScanRecord(record, *rescan.builder, false, rescan.shared);
  if (!charge) {
    rescan.hardLinkUnsafe = true;
    return;
  }
  // Has to come before the insert, which moves the record's metadata away.
  if (host_.initialScanIsBuilding()) {
    host_.recordInitialScanIdentity(record);
  }
  // The rescan's records go in as they came, every one of them (the first it leaves out ends the
  // rescan), so a record's folder mark holds in its builder.
  rescan.builder->insert(record.path, *charge, record.mtime, record.kind, std::move(record.metadata), record.hardlink,
                         record.metadataCaptureDisposition, record.fileLinkMultiplicity(),
                         record.isInPreviousRecordsFolder());
}

void VolumeTargetedRescans::decide(const std::shared_ptr<Rescan>& rescan) {
  // Tested first because such a scan was stopped by handleEvent and has no completion; further
  // down it would pass for an interrupted one.
  if (rescan->hardLinkUnsafe) {
    fullRecovery_.requestFullRecovery(std::nullopt);
    finish(*rescan);
    return;
  }
  // Drained before the remaining exits, so the changes leave the buffer whether or not the result
  // is used. An overflowed buffer has lost changes, and a tree installed without them would be out
  // of date.
  BoundedFSDeltaAccumulator::Drained drained = queue_.bufferedDeltas().drain();
  if (host_.isShuttingDown() || fullRecoveryRequests_.isRequested() || drained.overflowed) {
    finish(*rescan);
    return;
  }
  const std::optional<ScanCompletion>& terminal = rescan->terminal;
  if (!terminal || terminal->kind != ScanCompletion::Kind::completed) {
    // A failure always leads to a full recovery, an interruption only while the rescan is still
    // wanted. When cancelLoop stops a running scan, the stop is requested, stillWanted is false
    // and the path ends quietly.
    const bool interrupted = !terminal || terminal->kind == ScanCompletion::Kind::cancelled;
    const bool stillWanted = !rescan->stop.stop_requested() && host_.scanIsComplete();
    if (!interrupted || stillWanted) {
      fullRecovery_.requestFullRecovery(WatchRecoveryTrigger::targetedRecoveryFailed);
    }
    finish(*rescan);
    return;
  }
  // The path stays in flight until finish, so further changes can still reach the buffer during
  // this step, and the buffer is passed along with the drained changes. A null `ready` means
  // nothing is installed, but finish runs in either case.
  host_.examineReplay(
      std::move(drained.deltas), &queue_.bufferedDeltas(),
      [this, rescan] {
        return !host_.isShuttingDown() && !fullRecoveryRequests_.isRequested() && !rescan->stop.stop_requested();
      },
      [this, rescan](const std::vector<FSDelta>* ready) {
        if (ready != nullptr) {
          install(*rescan, *ready);
        }
        finish(*rescan);
      });
}

void VolumeTargetedRescans::install(Rescan& rescan, const std::vector<FSDelta>& replay) {
  const bool initialScanBuilding = host_.initialScanIsBuilding();
  // For "/a/b/c" the tree must still hold "/a/b". The scan root has no parent to look for.
  const bool parentHeld =
      rescan.path == configuration_.rootPath || host_.holdsFolder(rescannedParentFolder(rescan.path));
  if (!initialScanBuilding && !parentHeld) {
    // A folder above went away while the subtree was scanned: installing would bring it back. The
    // watch applied the move or removal, and a moved folder is queued for a rescan of its own.
    return;
  }
  // While the initial scan builds its tree, the live tree is left alone here and only the publish
  // call at the end is made.
  if (!initialScanBuilding) {
    VolumeIdentityLedger& ledger = host_.liveLedger();
    VolumeIdentityLedger::Tree& tree = host_.liveLedgerTree();
    IndexNode subtree = rescan.builder->snapshot();
    // What the subtree holds now: changes applied while it was scanned already retired some of
    // what it held at the start, and added others.
    const ScanBuilder::IndexedPaths replaced = tree.indexedPaths(rescan.path);
    // Worked out before the merge into `shared`, because it leaves out identities already there.
    // The result is kept apart since only these files were charged by the builder and need that
    // charge taken back.
    const std::unordered_set<HardlinkID> sharedSinceMet = identitiesSharedSinceMet(rescan, replaced.files);
    rescan.shared.insert(sharedSinceMet.begin(), sharedSinceMet.end());
    // Read while the old paths are still registered; the removal below retires them, and
    // settleSharedFiles needs the sizes from before.
    const std::unordered_map<HardlinkID, std::int64_t> liveSizes = ledger.liveSharedFileSizes(tree, rescan.shared);
    // The old names must go before the new subtree comes in. If that cannot be settled, nothing is
    // installed and a full recovery takes over.
    if (!host_.removeIndexedPaths(replaced.files, replaced.directories)) {
      fullRecovery_.requestFullRecovery(std::nullopt);
      return;
    }
    host_.replaceSubtree(rescan.path, subtree, rescan.builder->metadataSnapshot());
    if (subtree.kind() == NodeKind::directory && subtree.filesystemIdentity()) {
      ledger.storeDirectoryPath(tree, *subtree.filesystemIdentity(), rescan.path);
    }
    // The subtree's tree charged these files before a name outside appeared: that name's owner
    // carries the size now, as for any file shared with the rest of the tree.
    for (const ScanRecord& record : rescan.records) {
      if (record.kind == NodeKind::file && record.hardlink && sharedSinceMet.contains(*record.hardlink)) {
        // Say "/a/x" was met with 4096 bytes and charged in full, and "/b/x" then appeared for the
        // same file. The charge of "/a/x" is set to 0 here, or the file would count twice.
        tree.chargeFile(record.path, 0);
      }
    }
    for (const ScanRecord& record : rescan.records) {
      const bool repeated = record.hardlink && rescan.repeated.contains(*record.hardlink);
      ledger.registerInstalledRecord(tree, record, repeated, !host_.watchesLive());
    }
    // Runs after the loop above, once every record is registered, so that all names the scan met
    // are known to the ledger.
    ledger.settleSharedFiles(tree, rescan.records, rescan.shared, liveSizes);
    host_.replaceSubtreeUnreadable(rescan.path, rescan.unreadable, rescan.unreadableCount,
                                   rescan.expectedUnreadableCount);
  }
  host_.publishSubtreeChange(rescan.path, replay);
}

std::unordered_set<HardlinkID> VolumeTargetedRescans::identitiesSharedSinceMet(
    const Rescan& rescan, const std::vector<IndexedFilesystemPath>& subtreeFiles) {
  // Built from what the tree holds now and not from previousFilePaths: a name added inside the
  // subtree during the scan would otherwise count as one outside.
  std::unordered_set<std::string> within;
  for (const IndexedFilesystemPath& file : subtreeFiles) {
    within.insert(file.path);
  }
  std::unordered_set<HardlinkID> shared;
  for (const HardlinkID& identity : rescan.seen) {
    if (!rescan.shared.contains(identity) &&
        host_.liveLedger().containment(identity, within) == FileIdentityContainment::someOutside) {
      shared.insert(identity);
    }
  }
  return shared;
}

void VolumeTargetedRescans::finish(Rescan& rescan) {
  // The path leaves the in-flight list before the continuation runs, because that may start the
  // next rescan at once and runPending skips paths covered by a running one.
  queue_.endRescan(rescan.path);
  host_.statusChanged(true);
  if (rescan.done) {
    std::exchange(rescan.done, nullptr)();
  }
}

}  // namespace quorrel
