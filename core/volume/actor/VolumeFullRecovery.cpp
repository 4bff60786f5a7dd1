/*
 * Rebuilds the volume's tree beside the live one and installs it if nothing overtook the scan. A
 * request posts a run, which probes the root, prepares a builder and an identity ledger, feeds
 * them from the scan's events, and at the end drains the changes buffered meanwhile so that they
 * can be replayed on the new tree. Callbacks share ownership of the run, so it can outlive a
 * cancel; generation_ then tells it that it is stale. Once the scan state has begun, each ending
 * goes through finishScan and afterScan, which release the shared state and the waiters.
 */
#include "core/volume/actor/VolumeFullRecovery.h"

#include <utility>

#include "core/index/tree/ScanComponentNamePool.h"
#include "core/volume/actor/VolumeActorLogger.h"

namespace quorrel {
namespace {

// The recovered tree names what the live one names: seeding the pool with those names spares a
// copy of each, up to this many.
constexpr std::int64_t kRecoverySeededNameLimit = 4'000'000;

}  // namespace

// One full recovery, from its request to its end. Confined to the actor's queue; the scan's
// thread only carries it along. Whoever waits for it hears the end once it is dropped, however
// it ended.
struct VolumeFullRecovery::Run {
  // A run that ends in afterScan has finished its completion already, so finish() has to accept a
  // second call. This one covers callbacks that are dropped without being run.
  ~Run() { completion->finish(); }

  // The value of generation_ when the run was made. After a cancel the two differ, and finishScan
  // and afterScan leave the shared scan state alone.
  std::uint64_t generation = 0;
  std::stop_source stop;
  std::shared_ptr<TaskCompletion> completion = std::make_shared<TaskCompletion>();
  // What the scan builds beside the live tree, set once the root was read.
  std::optional<ResolvedRootMetadata> resolved;
  std::unique_ptr<ScanBuilder> builder;
  VolumeIdentityLedger identities;
  bool inconsistent = false;  // a record's hard-link identity could not be settled
  // Stays empty if the scan ends without a completion event; decide treats that as ending early.
  std::optional<ScanCompletion> terminal;
};

VolumeFullRecovery::VolumeFullRecovery(const VolumeActorConfiguration& configuration,
                                       VolumeFullRecoveryRequests& requests, VolumeCoverageCollector& coverage,
                                       Host& host)
    : configuration_(configuration), requests_(requests), coverage_(coverage), host_(host) {}

// The request is recorded even when nothing can start now.
void VolumeFullRecovery::requestFullRecovery(std::optional<WatchRecoveryTrigger> trigger) {
  if (requests_.request(trigger)) {
    volumeActorLogger().notice("Watch full recovery requested: {}", logPublic(std::string(rawValue(*trigger))));
  }
  // Whatever runs now picks the request up when it ends.
  if (host_.scanIsRunning() || requests_.isScanning() || host_.subtreeRescanIsRunning() || running_ ||
      host_.isShuttingDown()) {
    return;
  }
  auto run = std::make_shared<Run>();
  run->generation = generation_;
  // Set before posting, so a second request made before startRequested runs finds a run in place
  // and starts no other.
  running_ = run;
  host_.post([this, run] { startRequested(run); });
}

// The flag outlives this call: it rules out adoption from the live tree and is passed on at
// install. Cancelling, an early end or inconsistent identities clear it.
void VolumeFullRecovery::requestInitialScanRecovery(std::optional<WatchRecoveryTrigger> trigger) {
  completesInitialScan_ = true;
  requestFullRecovery(trigger);
}

// Raising the generation first makes the current run stale for its late callbacks. Since running_
// is emptied here, a new request can start a run while the old one is still held by its callbacks.
void VolumeFullRecovery::cancelFullRecovery() {
  generation_ += 1;
  if (running_) {
    running_->stop.request_stop();
    running_.reset();
  }
  requests_.endScan();
  coverage_.forgetFullRecovery();
  requests_.withdraw();
  completesInitialScan_ = false;
}

// With no run in place, done is called before this returns, so callers must be ready for that.
void VolumeFullRecovery::whenIdle(Task done) {
  if (!running_) {
    done();
    return;
  }
  running_->completion->whenFinished(std::move(done));
}

bool VolumeFullRecovery::isCurrent(const Run& run) const {
  return run.generation == generation_ && !run.stop.stop_requested() && !host_.isShuttingDown();
}

// Conditions are checked again because this was posted: a scan, a subtree rescan or a cancel may
// have come in between.
void VolumeFullRecovery::startRequested(const std::shared_ptr<Run>& run) {
  const bool proceeds =
      isCurrent(*run) && requests_.isRequested() && host_.scanIsComplete() && !host_.subtreeRescanIsRunning();
  if (!proceeds) {
    // The request stays pending for whatever runs now.
    if (run->generation == generation_) {
      // A stale run must not clear this, as it may already point to a newer run.
      running_.reset();
    }
    run->completion->finish();
    return;
  }
  // Taken before the scan begins, so a request found pending later was made during the run.
  // drainReplay and afterScan rely on that to notice being overtaken.
  requests_.takeRequest();
  if (requests_.isScanning()) {
    afterScan(run);
    return;
  }
  requests_.beginScan();
  // Must come before the first event, or the items of an earlier recovery would be counted again
  // with this one's.
  coverage_.forgetFullRecovery();
  host_.statusChanged(true);
  host_.probeRoot(run->stop.get_token(), [this, run](ScanIOResult<VolumeRootMetadataProbeResult> probe) {
    afterProbe(run, std::move(probe));
  });
}

// Offers the live tree for reuse, or nothing if its nodes could mean something else now. On
// another device the same inode numbers name different files, so the devices must match.
std::optional<ScanBuilderPredecessor> VolumeFullRecovery::adoptionSource(std::optional<std::uint64_t> primaryDevice) {
  if (!configuration_.subtreeAdoptionEnabled || completesInitialScan_) {
    return std::nullopt;
  }
  const std::optional<ScanCoverageSnapshot>& coverage = coverage_.current();
  if (primaryDevice != host_.liveIdentities().domain().primaryDevice || !coverage) {
    return std::nullopt;
  }
  // Adopted nodes carry what the old rules and policy made of them.
  if (!(coverage->metadataCoverage().policy == configuration_.filesystemMetadataCapturePolicy) ||
      coverage->exclusionDescriptors() != configuration_.exclusions.descriptors()) {
    return std::nullopt;
  }
  return host_.liveTree();
}

void VolumeFullRecovery::afterProbe(const std::shared_ptr<Run>& run, ScanIOResult<VolumeRootMetadataProbeResult> probe) {
  if (!isCurrent(*run)) {
    finishScan(run);
    return;
  }
  // An unreadable root leaves nothing to scan; the live tree stays installed and the watch is
  // stopped with a reason.
  if (!probe.hasValue()) {
    if (host_.watchesLive() && !host_.isDegraded()) {
      host_.stopWatch(std::string(rootCheckUnfinishedReason));
    }
    finishScan(run);
    return;
  }
  Run& state = *run;
  state.resolved = host_.resolveRoot(probe);
  // May be empty even after a successful probe; device, root identity and modification time are
  // then left unset rather than invented.
  const std::optional<FileStat>& rootStat = state.resolved->statBuffer;
  const std::optional<std::uint64_t> primaryDevice = rootStat ? std::optional(rootStat->device) : std::nullopt;
  std::optional<ScanBuilderPredecessor> adoption = adoptionSource(primaryDevice);

  // The ledger and the builder share one pool.
  auto namePool = std::make_shared<ScanComponentNamePool>();
  namePool->seedCanonicalNames(host_.liveTree().root, kRecoverySeededNameLimit);
  std::optional<HardlinkID> rootIdentity;
  if (rootStat) {
    rootIdentity = HardlinkID{rootStat->device, rootStat->inode};
  }
  state.identities = VolumeIdentityLedger(primaryDevice, namePool, configuration_.rootPath, rootIdentity);
  // The recovery finds about what the live tree holds: no table grows step by step.
  state.identities.reserveLike(host_.liveIdentities());
  const FilesystemMetadataCapturePolicy& policy = configuration_.filesystemMetadataCapturePolicy;
  const FilesystemMetadataContext& context = state.resolved->context;
  SharedItemMetadata rootMetadata =
      policy.capturesAnyItem()
          ? FilesystemItemMetadata::capture(rootStat ? &*rootStat : nullptr, configuration_.rootPath,
                                            NodeKind::directory, context.rootIdentity, context.observationGeneration)
          : nullptr;
  state.builder = std::make_unique<ScanBuilder>(configuration_.rootPath, std::nullopt, std::move(rootMetadata),
                                                rootIdentity, policy, namePool, std::move(adoption));
  if (rootStat) {
    state.builder->setRootModificationTime(rootStat->modificationTime);
  }

  std::vector<std::string> priorityPaths;
  if (configuration_.scanPriorityPathsProvider) {
    priorityPaths = configuration_.scanPriorityPathsProvider();
  }
  Scanner scanner(configuration_.rootPath, configuration_.exclusions, std::move(priorityPaths),
                  context.observationGeneration, policy, 1, *configuration_.clock);
  // The same root identity went into the root's metadata above, so the scanned items and the root
  // node agree on it.
  scanner.metadataRootIdentityOverride = context.rootIdentity;
  scanner.expectedScanRootEvidence = state.resolved->rootIdentityEvidence;
  // The callbacks keep the run alive but hold a plain this, so this object must outlive the scan.
  host_.runScan(
      std::move(scanner), run->stop.get_token(), ScanEventBufferDiagnosticKind::fullRecovery,
      [this, run](ScanEvent& event) { return handleEvent(*run, event); },
      [this, run](std::optional<Uuid> diagnosticsIdentifier) {
        host_.finishScanDiagnostics(diagnosticsIdentifier, run->terminal);
        decide(run);
      });
}

// Returns false when no further event is wanted: the run is stale, or its completion has arrived
// and is stored for decide.
bool VolumeFullRecovery::handleEvent(Run& run, ScanEvent& event) {
  if (!isCurrent(run)) {
    return false;
  }
  if (auto* records = std::get_if<std::vector<ScanRecord>>(&event)) {
    coverage_.recordFullRecoveryRecords(*records);
    // Single-link files' owners keep no name while the tree is rebuilt, as in an initial scan: a
    // watched volume names them once the tree is installed, off the recovery's serial path.
    if (!run.identities.admitScanRecords(*records, *run.builder, true, [](const ScanRecord&) { return false; })) {
      // The scan goes on; decide reads the flag after a completed scan and discards the result.
      run.inconsistent = true;
    }
  } else if (const auto* completions = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
    host_.sealCompletedDirectories(*run.builder, *completions);
  } else if (const auto* update = std::get_if<ScanUnreadableUpdate>(&event)) {
    coverage_.recordFullRecoveryUnreadable(*update);
  } else if (const auto* progress = std::get_if<ScanProgress>(&event)) {
    requests_.setProgress(*progress);
    host_.statusChanged(false);
  } else if (const auto* completion = std::get_if<ScanCompletion>(&event)) {
    run.terminal = *completion;
    return false;
  }
  return true;
}

void VolumeFullRecovery::decide(const std::shared_ptr<Run>& run) {
  const std::optional<ScanCompletion>& terminal = run->terminal;
  const bool completed = terminal && terminal->kind == ScanCompletion::Kind::completed;
  if (completed && run->inconsistent) {
    // Ends as overtaken: the watch pauses instead of showing a tree with wrong hard-link sizes.
    completesInitialScan_ = false;
    // While this run is in place the call merely records a request. afterScan then finds it
    // pending and stops the watch as overtaken.
    requestFullRecovery(std::nullopt);
    finishScan(run);
    return;
  }
  const bool stillWanted = isCurrent(*run) && host_.scanIsComplete();
  if (stillWanted && !completed) {
    completesInitialScan_ = false;
    // Three endings, three texts: no completion event keeps this one, a cancelled scan replaces
    // it, and a failed scan puts a prefix before its own reason.
    std::string reason(endedEarlyReason);
    if (terminal && terminal->kind == ScanCompletion::Kind::cancelled) {
      reason = cancelledReason;
    } else if (terminal) {
      reason = std::string(failedPrefix) + terminal->reason;
    }
    host_.stopWatch(std::move(reason));
  }
  // Empty means do not install. A list with no deltas is different: nothing changed during the
  // scan, and the tree goes on to be examined and installed.
  std::optional<std::vector<FSDelta>> replay;
  if (stillWanted) {
    replay = drainReplay(terminal);
  }
  if (!replay) {
    finishScan(run);
    return;
  }
  // Wanting the result is tested again through the predicate, as a cancel or a new request may
  // arrive during the examination. A null ready skips the install.
  host_.examineReplay(
      std::move(*replay), &requests_.bufferedDeltas(),
      [this, run] { return isCurrent(*run) && host_.scanIsComplete() && !requests_.isRequested(); },
      [this, run](const std::vector<FSDelta>* ready) {
        if (ready != nullptr) {
          install(*run, *ready);
        }
        finishScan(run);
      });
}

std::optional<std::vector<FSDelta>> VolumeFullRecovery::drainReplay(const std::optional<ScanCompletion>& terminal) {
  if (host_.isShuttingDown() || !terminal || terminal->kind != ScanCompletion::Kind::completed) {
    return std::nullopt;
  }
  // Drained before the test, so the buffer is emptied even when the result is refused. After an
  // overflow the deltas are incomplete, and replaying them would leave the tree missing changes.
  BoundedFSDeltaAccumulator::Drained drained = requests_.bufferedDeltas().drain();
  if (requests_.isRequested() || drained.overflowed) {
    return std::nullopt;
  }
  return std::move(drained.deltas);
}

// Consumes the run: builder and identities are used up, so this can happen once. The exchange
// clears the flag as it is read, and the next recovery counts as an ordinary one.
void VolumeFullRecovery::install(Run& run, const std::vector<FSDelta>& replay) {
  ScanBuilder::FinalizedTree finalized = run.builder->finalize();
  const ScanSubtreeAdoptionStatistics adoption = run.builder->adoptionStatistics();
  run.identities.scanFinished();
  host_.installTree(std::move(finalized), std::move(run.identities), run.resolved->context, replay, adoption,
                    std::exchange(completesInitialScan_, false));
}

// A stale run skips the shared state, which cancelFullRecovery has already reset and a newer run
// may be using.
void VolumeFullRecovery::finishScan(const std::shared_ptr<Run>& run) {
  if (run->generation == generation_) {
    requests_.endScan();
    host_.statusChanged(true);
  }
  afterScan(run);
}

void VolumeFullRecovery::afterScan(const std::shared_ptr<Run>& run) {
  if (run->generation != generation_) {
    run->completion->finish();
    return;
  }
  // A request made while the recovery ran means the tree it built may already be stale; rather
  // than chase the changes, live updates pause.
  const bool overtaken = requests_.endRequest();
  if (overtaken && !host_.isDegraded() && !host_.isShuttingDown()) {
    host_.stopWatch(std::string(overtakenReason));
  }
  // Cleared before the host is told, so that a recovery requested from recoveryEnded can start;
  // waiters hear last, when the state is settled.
  running_.reset();
  host_.recoveryEnded();
  run->completion->finish();
}

}  // namespace quorrel
