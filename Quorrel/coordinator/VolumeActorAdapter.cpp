#include "Quorrel/coordinator/VolumeActorBridge.h"

#include <future>
#include <utility>

#include "platform/dispatch/BlockingWorkExecutor.h"

namespace quorrel {
namespace {

// Waits for `future` on a waiting thread and posts its value to `reply` on `replyQueue`.
template <class T>
void replyWhenReady(std::future<T> future, Executor& replyQueue, std::move_only_function<void(T)> reply) {
  BlockingWorkExecutor::shared().postWaitingWork(
      [future = std::move(future), &replyQueue, reply = std::move(reply)]() mutable {
        T value = future.get();
        replyQueue.post([value = std::move(value), reply = std::move(reply)]() mutable { reply(std::move(value)); });
      });
}

void doneWhenReady(std::future<void> future, Executor& replyQueue, std::move_only_function<void()> done) {
  BlockingWorkExecutor::shared().postWaitingWork(
      [future = std::move(future), &replyQueue, done = std::move(done)]() mutable {
        future.get();
        replyQueue.post(std::move(done));
      });
}

}  // namespace

CoordinatedVolumeActor::~CoordinatedVolumeActor() = default;

VolumeActorBridge::VolumeActorBridge(std::shared_ptr<VolumeActor> actor) : actor_(std::move(actor)) {}

CoordinatedVolumeActorFactory VolumeActorBridge::factory() {
  return [](VolumeActorConfiguration configuration) -> std::shared_ptr<CoordinatedVolumeActor> {
    return std::make_shared<VolumeActorBridge>(VolumeActor::make(std::move(configuration)));
  };
}

void VolumeActorBridge::start(Executor& replyQueue, Done done) {
  doneWhenReady(actor_->start(), replyQueue, std::move(done));
}

void VolumeActorBridge::shutdown(Executor& replyQueue, Done done) {
  doneWhenReady(actor_->shutdown(), replyQueue, std::move(done));
}

void VolumeActorBridge::abortScanWithReason(std::string reason, Executor& replyQueue, Done done) {
  replyWhenReady<bool>(actor_->abortScanWithReason(std::move(reason)), replyQueue,
                       [done = std::move(done)](bool) mutable { done(); });
}

void VolumeActorBridge::requestScanAbort(Executor& replyQueue, Reply<ScanAbortOutcome> reply) {
  replyWhenReady(actor_->requestScanAbort(), replyQueue, std::move(reply));
}

void VolumeActorBridge::enableWatch(Executor& replyQueue, Reply<bool> reply) {
  replyWhenReady(actor_->enableWatch(), replyQueue, std::move(reply));
}

void VolumeActorBridge::disableWatch(Executor& replyQueue, Reply<bool> reply) {
  replyWhenReady(actor_->disableWatch(), replyQueue, std::move(reply));
}

void VolumeActorBridge::checkRootAvailability(Executor& replyQueue, Done done) {
  doneWhenReady(actor_->checkRootAvailability(), replyQueue, std::move(done));
}

void VolumeActorBridge::scanStatus(Executor& replyQueue, Reply<VolumeActorScanStatus> reply) {
  replyWhenReady(actor_->scanStatus(), replyQueue, std::move(reply));
}

void VolumeActorBridge::statusPresentationSnapshot(Executor& replyQueue,
                                                   Reply<VolumeStatusPresentationSnapshot> reply) {
  replyWhenReady(actor_->statusPresentationSnapshot(), replyQueue, std::move(reply));
}

void VolumeActorBridge::followPresentationUpdates(std::stop_token stop, Executor& replyQueue,
                                                  std::function<void(VolumeUpdateNotification)> onUpdate,
                                                  Done onFinished) {
  BlockingWorkExecutor::shared().postWaitingWork([subscribing = actor_->presentationUpdates(), stop, &replyQueue,
                                                  onUpdate = std::move(onUpdate),
                                                  onFinished = std::move(onFinished)]() mutable {
    LatestValueSubscription<VolumeUpdateNotification> updates = subscribing.get();
    while (std::optional<VolumeUpdateNotification> update = updates.next(stop)) {
      replyQueue.post([onUpdate, update = *update] { onUpdate(update); });
    }
    replyQueue.post(std::move(onFinished));
  });
}

void VolumeActorBridge::setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) {
  // Set on the actor's queue ahead of any later request; nothing waits for it.
  static_cast<void>(actor_->setFullRescanScheduledSink(std::move(sink)));
}

std::uint64_t VolumeActorBridge::publishedVersion() const { return actor_->publishedVersion(); }

}  // namespace quorrel
