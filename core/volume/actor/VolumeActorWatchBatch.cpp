#include <algorithm>
#include <array>
#include <utility>

#include "core/index/tree/PathContainment.h"
#include "core/scanner/ScanIOBroker.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/fsevents/FileEventFlags.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

// The loss flags of a batch and the full recovery each one asks for, in the order they are asked.
constexpr std::array<std::pair<FSEventFlag, WatchRecoveryTrigger>, 6> kLossFlagTriggers{{
    {FSEventFlag::kernelDropped, WatchRecoveryTrigger::kernelDropped},
    {FSEventFlag::userDropped, WatchRecoveryTrigger::userDropped},
    {FSEventFlag::eventIdsWrapped, WatchRecoveryTrigger::eventIDsWrapped},
    {FSEventFlag::sourceBufferOverflow, WatchRecoveryTrigger::sourceBufferOverflow},
    {FSEventFlag::deliveryBufferOverflow, WatchRecoveryTrigger::deliveryBufferOverflow},
    {FSEventFlag::clientBufferOverflow, WatchRecoveryTrigger::legacyClientBufferOverflow},
}};

std::vector<std::string> pathsOf(const std::vector<FSDelta>& deltas) {
  std::vector<std::string> paths;
  paths.reserve(deltas.size());
  for (const FSDelta& delta : deltas) {
    paths.push_back(delta.path);
  }
  return paths;
}

}  // namespace

std::optional<IndexNodeView> VolumeActor::indexNodeAt(std::string_view path) const {
  const auto components = PathContainment::relativeComponents(path, index_.rootPath());
  if (!components) {
    return std::nullopt;
  }
  std::optional<IndexNodeView> node = index_.root();
  for (const std::string& component : *components) {
    node = node->children().find(component);
    if (!node) {
      return std::nullopt;
    }
  }
  return node;
}

VolumeActor::IndexedIdentity VolumeActor::indexedIdentity(std::string_view path) {
  if (ScanBuilder* builder = initialScan_.builder()) {
    const auto components = PathContainment::relativeComponents(path, builder->scanRootPath());
    if (!components) {
      return {};
    }
    if (components->empty()) {
      return {builder->root().filesystemIdentity(), NodeKind::directory};
    }
    std::vector<std::string_view> views(components->begin(), components->end());
    const std::optional<ScanBuilder::Child> child = builder->root().descendant(views);
    if (!child) {
      return {};
    }
    return {child->filesystemIdentity(), child->kind()};
  }
  const std::optional<IndexNodeView> node = indexNodeAt(path);
  if (!node) {
    return {};
  }
  return {node->filesystemIdentity(), node->kind()};
}

void VolumeActor::handleFSEventBatch(FSEventBatch batch, std::move_only_function<void()> done) {
  const Clock::TimePoint started = clock_.now();
  livenessProbe_.livenessProbeObserved(batch.flags);
  if (batch.flags.contains(FSEventFlag::rootChanged)) {
    shutdownForRootChange();
    recordWatchWorkSample(clock_.now() - started, static_cast<std::int64_t>(batch.deltas.size()), 0);
    done();
    return;
  }
  std::vector<std::string> paths = pathsOf(batch.deltas);
  examineWatchPaths(std::move(paths), [batch = std::move(batch), started,
                                       done = std::move(done)](VolumeActor& actor) mutable {
    actor.applyFSEventBatch(batch);
    actor.rereadSurvivingNames(started, static_cast<std::int64_t>(batch.deltas.size()), std::move(done));
  });
}

void VolumeActor::examineWatchPaths(std::vector<std::string> paths, std::move_only_function<void(VolumeActor&)> apply) {
  auto examine = [paths = std::move(paths)](const ScanIOControl&) { return VolumeWatchBatch::lstatEach(paths); };
  // A broker per read: a path stuck past its deadline keeps only its own broker busy.
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(watchPathStatusTimeoutSeconds), clock_);
  // The queue is held until the answer is posted: the actor may be gone before the paths are read.
  broker.performThen({}, std::move(examine), queue_,
                     [weakActor = weak_from_this(), apply = std::move(apply)](ScanIOResult<VolumeWatchBatch::PathStatuses> examined) mutable {
                       auto actor = weakActor.lock();
                       if (!actor || actor->isShuttingDown_) {
                         return;
                       }
                       if (!examined.hasValue()) {
                         actor->stopWatch(std::string(watchPathsUnansweredReason), true);
                         return;
                       }
                       // A read `apply` starts is answered in a later turn of the queue.
                       actor->watchBatch_.applyExamined(std::move(examined).value(), [&] { apply(*actor); });
                     });
}

void VolumeActor::rereadSurvivingNames(Clock::TimePoint started, std::int64_t eventsReceived,
                                       std::move_only_function<void()> done) {
  if (!watchBatch_.hasSurvivingNames()) {
    const std::int64_t changedPaths = publishWatchBatch();
    recordWatchWorkSample(clock_.now() - started, eventsReceived, changedPaths);
    done();
    return;
  }
  // Read within the batch: the next batch is taken only after it, so its events are applied
  // after what this read found and never the other way round.
  std::vector<FSDelta> reread;
  for (const std::string& path : watchBatch_.takeSurvivingNames()) {
    reread.push_back({path, FSDelta::Kind::modified, FileEventFlags::itemModified | FileEventFlags::itemIsFile});
  }
  std::vector<std::string> paths = pathsOf(reread);
  examineWatchPaths(std::move(paths), [reread = std::move(reread), started, eventsReceived,
                                       done = std::move(done)](VolumeActor& actor) mutable {
    actor.applyWatchChanges(reread);
    actor.rereadSurvivingNames(started, eventsReceived, std::move(done));
  });
}

void VolumeActor::applyFSEventBatch(const FSEventBatch& batch) {
  applyWatchChanges(batch.deltas);
  if (batch.flags.contains(FSEventFlag::mustScanSubDirs)) {
    // Only the events that asked for it: a batch's other changes were applied one by one, and
    // taken along they would turn a file beside the root into a rescan of the whole root.
    std::vector<FSDelta> asked;
    std::ranges::copy_if(batch.deltas, std::back_inserter(asked),
                         [](const FSDelta& delta) { return (delta.flagsRaw & FileEventFlags::mustScanSubDirs) != 0; });
    queueTargetedRescans(asked);
  }
  for (const auto& [flag, trigger] : kLossFlagTriggers) {
    if (batch.flags.contains(flag)) {
      fullRecovery_.requestFullRecovery(trigger);
    }
  }
}

void VolumeActor::applyWatchChanges(const std::vector<FSDelta>& deltas) {
  for (const FSDelta& delta : watchBatch_.pairRenameDeltas(deltas, liveTree_)) {
    if (applyWatchDelta(delta)) {
      watchBatch_.recordChange(delta);
    }
  }
  bufferDeltasDuringRescan(deltas);
}

std::int64_t VolumeActor::publishWatchBatch() {
  VolumeWatchBatch::Changes batch = watchBatch_.takeChanges();
  if (batch.paths.empty()) {
    return 0;
  }
  if (!initialScan_.isRootIdentityHandshakePending()) {
    recordIndexMutation();
  }
  if (streams_->changeJournal().epoch() != 0) {
    streams_->changeJournal().append(batch.changes, publication_.indexVersion(), currentTimestamp());
  }
  if (!initialScan_.builder()) {
    (void)publishIfNeeded(false);
  }
  const auto changedPaths = static_cast<std::int64_t>(batch.paths.size());
  if (!isShuttingDown_) {
    IndexUpdate update;
    update.kind = IndexUpdate::Kind::fsEventDelta;
    update.changedPaths = std::vector<std::string>(batch.paths.begin(), batch.paths.end());
    update.changes = std::move(batch.changes);
    update.indexVersion = publication_.indexVersion();
    streams_->broadcastIndexUpdate(std::move(update));
  }
  return changedPaths;
}

void VolumeActor::bufferDeltasDuringRescan(const std::vector<FSDelta>& deltas) {
  if (deltas.empty()) {
    return;
  }
  // The running rescan cannot be replayed on: it ends as overtaken (a request cannot start
  // anything while a rescan runs).
  auto markReplayOverflow = [this] {
    fullRecovery_.requestFullRecovery(WatchRecoveryTrigger::recoveryReplayOverflow);
  };
  if (fullRecoveryRequests_.bufferDuringScan(deltas)) {
    markReplayOverflow();
  }
  if (targetedRescanQueue_.bufferDuringRescans(deltas)) {
    markReplayOverflow();
  }
}

}  // namespace quorrel
