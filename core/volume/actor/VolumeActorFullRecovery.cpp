/*
 * Lets callers count full rescans, watch that count through a sink, wait for recovery to go idle,
 * and cancel it. The overloads returning a future wrap their callback twins in awaitReply, and
 * those twins put the work on the actor's queue. cancelFullRecovery posts nothing and changes the
 * actor's state at the point of call.
 */
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorScanTask.h"

namespace quorrel {

void VolumeActor::currentFullRescanScheduledCount(Executor& replyQueue, Reply<std::int64_t> reply) {
  onQueue<std::int64_t>([](VolumeActor& actor) { return actor.fullRecoveryRequests_.scheduledCount(); }, replyQueue,
                        std::move(reply));
}

std::future<std::int64_t> VolumeActor::currentFullRescanScheduledCount() {
  return awaitReply<std::int64_t>([this](Executor& replyQueue, Reply<std::int64_t> reply) {
    currentFullRescanScheduledCount(replyQueue, std::move(reply));
  });
}

void VolumeActor::setFullRescanScheduledSink(std::function<void(std::int64_t)> sink, Executor& replyQueue,
                                             Reply<void> done) {
  onQueue<void>(
      [sink = std::move(sink)](VolumeActor& actor) mutable {
        actor.fullRecoveryRequests_.setScheduledSink(std::move(sink));
      },
      replyQueue, std::move(done));
}

std::future<void> VolumeActor::setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) {
  // The lambda moves out of sink by reference, so awaitReply has to run it before this function
  // returns.
  return awaitReply<void>([this, &sink](Executor& replyQueue, Reply<void> done) {
    setFullRescanScheduledSink(std::move(sink), replyQueue, std::move(done));
  });
}

void VolumeActor::waitForFullRescan(Executor& replyQueue, Reply<void> done) {
  // The captured self keeps the actor alive until the task has run; the reply waits for whenIdle,
  // not for the end of this task.
  queue_->post([self = shared_from_this(), done = postedTo<void>(replyQueue, std::move(done))]() mutable {
    self->fullRecovery_.whenIdle(std::move(done));
  });
}

std::future<void> VolumeActor::waitForFullRescan() {
  return awaitReply<void>(
      [this](Executor& replyQueue, Reply<void> done) { waitForFullRescan(replyQueue, std::move(done)); });
}

void VolumeActor::cancelFullRecovery() {
  fullRecovery_.cancelFullRecovery();
  initialIdentityReconciliationPending_ = false;
}

}  // namespace quorrel
