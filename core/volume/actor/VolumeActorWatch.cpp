/*
 * Switches the volume between the snapshot and liveLocal tiers and runs the loop that takes file
 * events from the watch source. Enabling starts or defers a source and asks for a full recovery;
 * disabling, or a failure of the stream, goes through stopWatch, which returns the volume to
 * snapshot. Events are pulled one at a time: the next is requested only when the current batch is
 * done. Each source has a consumer generation, and an event whose generation is no longer current
 * is dropped. State is changed on the actor's queue, where source callbacks post their results.
 */
#include <algorithm>

#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorScanTask.h"
#include "core/volume/recovery/TargetedRescanRoots.h"
#include "platform/fsevents/FileEventIds.h"
#include "platform/log/Logger.h"

namespace quorrel {

void VolumeActor::enableWatch(Executor& replyQueue, Reply<bool> reply) {
  onQueue<bool>([](VolumeActor& actor) { return actor.enableWatchOnQueue(); }, replyQueue, std::move(reply));
}

std::future<bool> VolumeActor::enableWatch() {
  return awaitReply<bool>(
      [this](Executor& replyQueue, Reply<bool> reply) { enableWatch(replyQueue, std::move(reply)); });
}

// Works only from the snapshot tier of a started volume whose scan is running or complete; an idle
// or aborted scan gets false and nothing changes.
bool VolumeActor::enableWatchOnQueue() {
  const bool running = scanRunState_ == ScanRunState::scanning || scanRunState_ == ScanRunState::complete;
  if (tier_ != VolumeTier::snapshot || !hasStarted_ || isShuttingDown_ || !running) {
    return false;
  }
  ownerPasses_.cancelOwnerPasses();
  // Taken before the source is started or deferred, so that even a late start is given this point
  // to begin from.
  const std::uint64_t sinceEventID = FileEventIds::current();
  // A running scan without a builder has no tree yet to apply events to, so the source is
  // deferred. With a builder or a complete scan it starts now, and only the complete case watches
  // folders as they are listed.
  const bool sourceMustWait = scanRunState_ == ScanRunState::scanning && !initialScan_.builder();
  tier_ = VolumeTier::liveLocal;
  degradationReason_.reset();
  liveUpdatesPaused_ = false;  // the recovery it asks for reconciles what was missed
  watch_.restartTelemetry(clock_.now(), true);
  if (sourceMustWait) {
    watch_.deferUntilScanTree(sinceEventID);
  } else {
    // The recovery asked for below lists every folder, and watches each one first, as a watched
    // scan does: a walk of the tree to watch it would only compete with the recovery's.
    startWatchSource(sinceEventID, [] {}, scanRunState_ == ScanRunState::complete);
  }
  // Whatever changed while nothing watched is reconciled by a full recovery.
  fullRecovery_.requestFullRecovery(WatchRecoveryTrigger::watchEnabledReconciliation);
  scheduleScanStatusDelivery(true);
  return true;
}

void VolumeActor::disableWatch(Executor& replyQueue, Reply<bool> reply) {
  queue_->post([self = shared_from_this(), reply = postedTo<bool>(replyQueue, std::move(reply))]() mutable {
    self->disableWatchOnQueue(std::move(reply));
  });
}

std::future<bool> VolumeActor::disableWatch() {
  return awaitReply<bool>(
      [this](Executor& replyQueue, Reply<bool> reply) { disableWatch(replyQueue, std::move(reply)); });
}

// Replies false when the volume is not live or is shutting down, true at once when there is no
// source, and otherwise true only after the source has stopped.
void VolumeActor::disableWatchOnQueue(std::move_only_function<void(bool)> reply) {
  if (tier_ != VolumeTier::liveLocal || isShuttingDown_) {
    reply(false);
    return;
  }
  // Recovery work still waiting is dropped; enabling the watch again asks for a full recovery,
  // which covers it.
  targetedRescans_.cancelTargetedRescanLoop();
  targetedRescanQueue_.clear();
  cancelFullRecovery();
  // Kept before stopWatch detaches the source from watch_, since the stop below still needs it.
  std::shared_ptr<FSEventSource> source = watch_.source();
  // Passing false leaves the source running, so that it is stopped below with a completion that
  // can send the reply.
  stopWatch(std::string(watchTurnedOffReason), false);
  if (!source) {
    reply(true);
    return;
  }
  source->stop([queue = queue_, reply = std::move(reply)]() mutable {
    queue->post([reply = std::move(reply)]() mutable { reply(true); });
  });
}

void VolumeActor::startWatchSource(std::optional<std::uint64_t> sinceEventID, std::move_only_function<void()> started,
                                   bool foldersAsListed) {
  watch_.restartTelemetry(clock_.now(), false);
  FSEventSource::Options options;
  options.watchesFoldersAsListed = foldersAsListed;
  options.rootPath = configuration_.rootPath;
  options.sinceEventId = sinceEventID;
  options.streamLatency = hooks_.fsEventStreamLatency.value_or(std::chrono::seconds(1));
  options.coalescingLatency = hooks_.fsEventCoalescingLatency.value_or(std::chrono::seconds(1));
  options.clock = &clock_;
  options.streamFactory = configuration_.fileEventStreamFactory;
  // The generation ties the event loop and the start callback to this source, so that late answers
  // from an earlier one can be told apart.
  const std::uint64_t consumerGeneration = watch_.attachSource(FSEventSource::make(std::move(options)));
  if (foldersAsListed) {
    watch_.beginSourceStart();
  }
  // Asks for the first event before the source starts, so a consumer is already waiting when it
  // does.
  consumeNextFSEvent(consumerGeneration);
  watch_.source()->start([weakActor = weak_from_this(), queue = queue_, consumerGeneration,
                          started = std::move(started)]() mutable {
    // `started` runs even when the actor is gone; only the note to watch_ depends on it.
    queue->post([weakActor, consumerGeneration, started = std::move(started)]() mutable {
      if (auto actor = weakActor.lock()) {
        actor->watch_.sourceStarted(consumerGeneration);
      }
      started();
    });
  });
}

// Does nothing unless the current source watches folders as they are listed. The scanner holds the
// source weakly, so once the source is gone its folders are listed without being watched.
void VolumeActor::letScannerWatchFolders(Scanner& scanner) const {
  const std::shared_ptr<FSEventSource>& source = watch_.source();
  if (!source || !source->watchesFoldersAsListed()) {
    return;
  }
  scanner.folderWillBeListed = [weakSource = std::weak_ptr(source)](std::string_view path, int descriptor) {
    if (const auto current = weakSource.lock()) {
      current->watchFolder(path, descriptor);
    }
  };
}

void VolumeActor::consumeNextFSEvent(std::uint64_t consumerGeneration) {
  if (!watch_.source()) {
    return;
  }
  watch_.source()->delivery()->next(
      [weakActor = weak_from_this(), queue = queue_, consumerGeneration](std::optional<FSEventStreamEvent> event) {
        queue->post([weakActor, consumerGeneration, event = std::move(event)]() mutable {
          if (auto actor = weakActor.lock()) {
            actor->handleFSEventStreamEvent(consumerGeneration, std::move(event));
          }
        });
      });
}

// Returning here ends the loop, because no further event is requested. That happens for an
// outdated generation, at shutdown and when the delivery yields no event.
void VolumeActor::handleFSEventStreamEvent(std::uint64_t consumerGeneration, std::optional<FSEventStreamEvent> event) {
  if (!watch_.isCurrentConsumer(consumerGeneration) || isShuttingDown_ || !event) {
    return;
  }
  if (auto* batch = std::get_if<FSEventBatch>(&event->value)) {
    // A batch finishes in a later turn of the queue, after its paths have been read, so the
    // generation and the shutdown are checked again: the watch may have been stopped or replaced
    // meanwhile.
    handleFSEventBatch(std::move(*batch), [this, consumerGeneration] {
      if (watch_.isCurrentConsumer(consumerGeneration) && !isShuttingDown_) {
        consumeNextFSEvent(consumerGeneration);
      }
    });
  } else if (const auto* failedToStart = std::get_if<FSEventStreamEvent::StreamFailedToStart>(&event->value)) {
    volumeActorLogger().error("live watch could not start: {}", logPublic(failedToStart->reason));
    stopWatch(failedToStart->reason, true);
  } else if (const auto* failed = std::get_if<FSEventStreamEvent::StreamFailed>(&event->value)) {
    volumeActorLogger().error("live watch stopped: {}", logPublic(failed->reason));
    stopWatch(failed->reason, true);
  }
}

// Expects to run on the queue. What the current batch has applied is published before the tier
// falls, and the source is detached only after the degradation has been broadcast. With
// stopsDetachedSource false, the caller has to stop the source through its own reference.
void VolumeActor::stopWatch(std::string reason, bool stopsDetachedSource) {
  livenessProbe_.setProbeAfterScan(false);
  watchBatch_.forgetSurvivingNames();
  livenessProbe_.cancelLivenessProbe();
  // Drops a start still waiting for the scan's tree, as set up by enableWatchOnQueue.
  watch_.cancelDeferral();
  (void)publishWatchBatch();  // a batch cut short by the stop: what it applied is shown
  tier_ = VolumeTier::snapshot;
  // Only a watch turned off on request is not a pause: watchTurnedOffReason gives false, while a
  // stream failure or unanswered path reads give true.
  liveUpdatesPaused_ = reason != watchTurnedOffReason;
  // Copied, because the broadcast below moves the string away.
  degradationReason_ = reason;
  (void)publishIfNeeded(false);
  broadcast(IndexUpdate::Kind::streamDegraded, std::move(reason));
  std::shared_ptr<FSEventSource> detached = watch_.detachSource();
  if (stopsDetachedSource && detached) {
    detached->stop();
  }
  scheduleScanStatusDelivery(true);
  // Enabling the watch cancelled the owner passes, so compaction is scheduled again now that it is
  // off.
  ownerPasses_.scheduleOwnerCompaction();
}

// Both reasons are set before the shutdown begins, so they are already in place for whatever it
// reports. Unlike a stream failure, this ends the whole volume and not just its watch.
void VolumeActor::shutdownForRootChange() {
  volumeActorLogger().notice("the watched root moved or vanished; the volume shuts down");
  degradationReason_ = std::string(rootMovedReason);
  streams_->setUnavailableReason(std::string(rootMovedReason));
  shutdownOnQueue();
}

void VolumeActor::watchPerformanceSnapshot(Executor& replyQueue, Reply<std::optional<WatchPerformanceSnapshot>> reply) {
  onQueue<std::optional<WatchPerformanceSnapshot>>(
      [](VolumeActor& actor) { return actor.watchPerformanceSnapshotOnQueue(); }, replyQueue, std::move(reply));
}

std::future<std::optional<WatchPerformanceSnapshot>> VolumeActor::watchPerformanceSnapshot() {
  using Snapshot = std::optional<WatchPerformanceSnapshot>;
  return awaitReply<Snapshot>(
      [this](Executor& replyQueue, Reply<Snapshot> reply) { watchPerformanceSnapshot(replyQueue, std::move(reply)); });
}

void VolumeActor::recordWatchWorkSample(Clock::Duration duration, std::int64_t eventsReceived,
                                        std::int64_t changedPathsApplied) {
  // A batch may finish after the watch was disabled, when its path reads were still out; its
  // sample is then dropped.
  if (tier_ == VolumeTier::liveLocal) {
    watch_.recordWork(clock_.now(), duration, eventsReceived, changedPathsApplied);
  }
}

std::optional<WatchPerformanceSnapshot> VolumeActor::watchPerformanceSnapshotOnQueue() {
  if (tier_ != VolumeTier::liveLocal) {
    return std::nullopt;
  }
  return watch_.performanceSnapshot(clock_.now());
}

void VolumeActor::queueTargetedRescan(const std::string& path) {
  targetedRescanQueue_.add({path});
  targetedRescans_.ensureTargetedRescanLoop();
}

void VolumeActor::queueTargetedRescans(const std::vector<FSDelta>& deltas) {
  // The callback tells whether a path is a directory from the status held by watchBatch_; a path
  // without a status counts as not a directory.
  targetedRescanQueue_.add(TargetedRescanRoots::normalize(deltas, configuration_.exclusions, [this](const std::string& path) {
    const WatchPathStatus examined = watchBatch_.watchPathStatus(path);
    return examined.status && S_ISDIR(examined.status->st_mode);
  }));
  // During a full recovery scan the roots are queued but the loop is not started here.
  if (!fullRecoveryRequests_.isScanning()) {
    targetedRescans_.ensureTargetedRescanLoop();
  }
}

void VolumeActor::watchRecoveryRequests(Executor& replyQueue, Reply<WatchRecoveryRequests> reply) {
  onQueue<WatchRecoveryRequests>(
      [](VolumeActor& actor) {
        // All three values are read in one turn of the queue, so they describe the same moment.
        return WatchRecoveryRequests{actor.fullRecoveryRequests_.isRequested(), actor.fullRecoveryRequests_.pendingTriggers(),
                                     actor.targetedRescanQueue_.pending()};
      },
      replyQueue, std::move(reply));
}

std::future<VolumeActor::WatchRecoveryRequests> VolumeActor::watchRecoveryRequests() {
  return awaitReply<WatchRecoveryRequests>([this](Executor& replyQueue, Reply<WatchRecoveryRequests> reply) {
    watchRecoveryRequests(replyQueue, std::move(reply));
  });
}

std::future<VolumeActor::IdentityBookkeeping> VolumeActor::identityBookkeeping() {
  return awaitReply<IdentityBookkeeping>([this](Executor& replyQueue, Reply<IdentityBookkeeping> reply) {
    identityBookkeeping(replyQueue, std::move(reply));
  });
}

void VolumeActor::identityBookkeeping(Executor& replyQueue, Reply<IdentityBookkeeping> reply) {
  onQueue<IdentityBookkeeping>(
      [](VolumeActor& actor) {
        // Counts only, gathered in a single turn of the queue so that they can be compared with
        // each other.
        const FileIdentityRegistry& registry = actor.identities_.registry();
        return IdentityBookkeeping{registry.ownerCount(),
                                   registry.compactedOwnerCount(),
                                   registry.fullPathReferenceCount(),
                                   registry.localLeafReferenceCount(),
                                   registry.aliasCount(),
                                   registry.multiplicityUncertainOwners().size(),
                                   actor.identities_.directoryPaths().size(),
                                   actor.ownerPasses_.isCompactionRunning(),
                                   actor.ownerPasses_.isNamingRunning()};
      },
      replyQueue, std::move(reply));
}

}  // namespace quorrel
