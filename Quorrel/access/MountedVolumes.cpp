/*
 * Lists the mounted volumes on demand and as a stream that follows mounts and unmounts. Requests,
 * mount notices and listing answers all go through one serial queue, which guards the shared
 * state: the last good list, the current stream, the observation and the generation number. The
 * blocking listing itself runs through a broker, and its answer returns to that queue. A failed or
 * empty listing never replaces the last good list.
 */
#include "Quorrel/access/MountedVolumes.h"

#include <limits>
#include <utility>

#include "Quorrel/preferences/AppIdentity.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/BlockDeviceNames.h"
#include "platform/fs/MountInfo.h"
#include "platform/log/Logger.h"
#include "platform/mounts/MountTableWatcher.h"
#include "platform/mounts/MountedVolume.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

const Logger& logger() {
  static const Logger instance(std::string(kBundleIdentifier), "MountedVolumes");
  return instance;
}

MountedVolumes::VolumeList filtered(const MountedVolumes::VolumeList& volumes, bool includeHidden) {
  if (includeHidden) {
    return volumes;
  }
  MountedVolumes::VolumeList browsable;
  for (const VolumeInfo& volume : volumes) {
    if (volume.isBrowsable) {
      browsable.push_back(volume);
    }
  }
  return browsable;
}

// Every Linux system has "/" mounted, so an empty listing means the mount table could not be read.
bool isGoodListing(const ScanIOResult<MountedVolumes::VolumeList>& result) {
  return result.hasValue() && !result.value().empty();
}

// A broker of its own per listing, so listings never wait for each other. Its answer holds it:
// a stop that cancels the call reaches the broker, which must still exist then.
std::shared_ptr<ScanIOBroker> makeBroker(Clock& clock) {
  // The enumeration renews this deadline with a heartbeat after each volume, so it bounds a single
  // step and not the whole listing.
  return std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(MountedVolumes::enumerationProtectedTimeout),
                                        clock);
}

VolumeInfo volumeInfo(MountedVolume volume) {
  return VolumeInfo::make(std::move(volume.mountPoint), ScanRootKind::volume, std::nullopt, std::move(volume.name),
                          volume.isLocal, volume.isReadOnly, volume.isRemovable, volume.isBrowsable,
                          std::move(volume.fileSystemType), std::move(volume.uuid));
}

}  // namespace

std::shared_ptr<MountedVolumes> MountedVolumes::make() {
  return make(&MountedVolumes::enumerateVolumes, &MountedVolumes::watchMountTable, Clock::system());
}

std::shared_ptr<MountedVolumes> MountedVolumes::make(EnumerationWorker enumerationWorker,
                                                     MountObserver observeMounts, Clock& clock) {
  // The instance must be owned by a shared_ptr, since its tasks and callbacks rely on
  // shared_from_this and weak_from_this.
  return std::shared_ptr<MountedVolumes>(
      new MountedVolumes(std::move(enumerationWorker), std::move(observeMounts), clock));
}

MountedVolumes::MountedVolumes(EnumerationWorker enumerationWorker, MountObserver observeMounts, Clock& clock)
    : enumerationWorker_(std::move(enumerationWorker)),
      observeMounts_(std::move(observeMounts)),
      clock_(clock),
      queue_(std::make_shared<SerialQueue>("quorrel.access.mounted-volumes." + Uuid::random().text())) {}

// Nothing else holds the instance now: every task and listing answer that needs it holds it.
MountedVolumes::~MountedVolumes() { endMonitoring(); }

void MountedVolumes::currentVolumes(bool includeHidden, Executor& replyQueue,
                                    std::move_only_function<void(VolumeList)> reply) {
  queue_->post([self = shared_from_this(), includeHidden, &replyQueue, reply = std::move(reply)]() mutable {
    const auto broker = makeBroker(self->clock_);
    // The empty stop token means that neither stopMonitoring nor a newer listing cancels this
    // request; the answer holds the instance until it has run.
    broker->performThen({}, self->enumerationWorker_, *self->queue_,
                [broker, self, includeHidden, &replyQueue, reply = std::move(reply)](ScanIOResult<VolumeList> result) mutable {
                  if (isGoodListing(result)) {
                    self->latestSuccessfulVolumes_ = std::move(result).value();
                  }
                  // After a failed listing this still replies, with the last good list. The
                  // filtering happens here on the serial queue, so the reply queue never touches
                  // the shared state; `replyQueue` is held by reference and must outlive the
                  // answer.
                  replyQueue.post([volumes = filtered(self->latestSuccessfulVolumes_, includeHidden),
                                   reply = std::move(reply)]() mutable { reply(std::move(volumes)); });
                });
  });
}

std::shared_ptr<MountedVolumes::VolumeListStream> MountedVolumes::volumeUpdates(bool includeHidden) {
  auto stream = std::make_shared<VolumeListStream>(std::numeric_limits<std::size_t>::max());
  queue_->post([self = shared_from_this(), includeHidden, stream] {
    // Set before startMonitoring, whose first listing captures it.
    self->streamIncludesHidden_ = includeHidden;
    // There is one stream at a time: a new caller ends the stream of the previous one.
    if (self->continuation_) {
      self->continuation_->finish();
    }
    self->continuation_ = stream;
    self->startMonitoring();
  });
  return stream;
}

void MountedVolumes::stopMonitoring() {
  queue_->post([self = shared_from_this()] { self->endMonitoring(); });
}

void MountedVolumes::startMonitoring() {
  if (stopObserving_) {
    stopObserving_();  // one observation at a time
  }
  // The observer holds the instance weakly, so watching does not keep it alive, and it hops to the
  // serial queue before touching any state.
  stopObserving_ = observeMounts_([weakSelf = weak_from_this()] {
    if (const auto self = weakSelf.lock()) {
      self->queue_->post([self] { self->scheduleRepublish(); });
    }
  });
  // Lists once right away, so a new stream need not wait for the first mount change.
  scheduleRepublish();
}

void MountedVolumes::scheduleRepublish() {
  // Each request outdates the ones before it. If a second change comes while listing 7 runs,
  // listing 8 starts, and an answer numbered 7 is dropped in publish even if it finished before
  // the stop reached it.
  const std::uint64_t generation = ++enumerationGeneration_;
  if (republishTask_) {
    republishTask_->request_stop();
  }
  // A stop source cannot be reset once stopped, so each listing gets a new one.
  republishTask_.emplace();
  const auto broker = makeBroker(clock_);
  broker->performThen(republishTask_->get_token(), enumerationWorker_, *queue_,
              // The queue is held, not the instance: the answer is posted to the queue even when
              // the instance has gone, and then dropped.
              [broker, weakSelf = weak_from_this(), queue = queue_, generation,
               includeHidden = streamIncludesHidden_](ScanIOResult<VolumeList> result) mutable {
                if (const auto self = weakSelf.lock()) {
                  self->publish(std::move(result), generation, includeHidden);
                }
              });
}

void MountedVolumes::publish(ScanIOResult<VolumeList> result, std::uint64_t generation, bool includeHidden) {
  if (generation != enumerationGeneration_ || !isGoodListing(result)) {
    return;  // superseded, stopped or failed: consumers keep the list they have
  }
  latestSuccessfulVolumes_ = std::move(result).value();
  if (continuation_) {
    continuation_->send(filtered(latestSuccessfulVolumes_, includeHidden));
  }
}

void MountedVolumes::endMonitoring() {
  // Moves the generation on as well as requesting a stop, because a listing that has already
  // finished may have its answer waiting in the queue.
  ++enumerationGeneration_;
  if (republishTask_) {
    republishTask_->request_stop();
    republishTask_.reset();
  }
  if (stopObserving_) {
    stopObserving_();
    // Cleared so that a second call, for example the destructor's after stopMonitoring, finds
    // nothing left to end.
    stopObserving_ = nullptr;
  }
  if (continuation_) {
    continuation_->finish();
    continuation_.reset();
  }
}

MountedVolumes::VolumeList MountedVolumes::enumerateVolumes(const ScanIOControl& control) {
  control.sendHeartbeat();
  if (!control.active()) {
    return {};
  }
  auto mounts = readMountInfo();
  if (!mounts) {
    logger().error("could not list the mounted volumes: {}", logPublic(mounts.error().message()));
    // The empty list marks the failure: isGoodListing rejects it, so consumers keep what they
    // have.
    return {};
  }
  const BlockDeviceNames deviceNames = BlockDeviceNames::read();
  const VolumeVisibility visibility = VolumeVisibility::forCurrentUser();
  VolumeList volumes;
  for (const MountInfo& mount : distinctVolumeMounts(std::move(*mounts), visibility)) {
    if (!control.active()) {
      return volumes;
    }
    MountedVolume described = describeMountedVolume(mount, visibility.isBrowsable(mount), deviceNames);
    // Checked again because describing a mount may block long enough for the call to turn
    // inactive.
    if (!control.active()) {
      return volumes;
    }
    control.sendHeartbeat();
    volumes.push_back(volumeInfo(std::move(described)));
  }
  return volumes;
}

MountedVolumes::StopObserving MountedVolumes::watchMountTable(std::function<void()> onChange) {
  auto watcher = MountTableWatcher::start(MainQueue::shared(), std::move(onChange));
  if (!watcher) {
    logger().error("mounts and unmounts will not be noticed: {}", logPublic(watcher.error().message()));
    // Gives a callable that does nothing, so callers can invoke it as usual; the stream then gets
    // its first listing but no later changes.
    return [] {};
  }
  // The returned callable holds the watcher, so the watch lasts until it is called or destroyed.
  return [watcher = std::move(*watcher)]() mutable { watcher.reset(); };
}

}  // namespace quorrel
