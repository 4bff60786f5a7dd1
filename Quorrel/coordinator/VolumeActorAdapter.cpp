/*
 * Puts an actor behind the coordinator's interface. Most calls pass straight through with the
 * caller's reply queue; a few reshape the answer, by dropping a flag, wrapping a value in an
 * optional or building a completeness report. For presentation updates the actor answers with a
 * subscription, which a follower turns into one callback per update and a final one at the end.
 * That follower is kept alive by the callbacks waiting on it.
 */
#include "Quorrel/coordinator/VolumeActorAdapter.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "Quorrel/coordinator/CLICompletenessReport.h"

namespace quorrel {
namespace {

// One follower of an actor's presentation updates, owned by its pending receive: each update is
// handed on and the next receive posted from the reply queue; a stop request ends the stream,
// which answers the pending receive with the end.
class PresentationFollower : public std::enable_shared_from_this<PresentationFollower> {
 public:
  // The queue is kept by reference and must outlive the follower; `onFinished` must be callable,
  // since the end of the stream calls it unchecked.
  PresentationFollower(Executor& replyQueue, std::function<void(VolumeUpdateNotification)> onUpdate,
                       CoordinatedVolumeActor::Done onFinished)
      : replyQueue_(replyQueue), onUpdate_(std::move(onUpdate)), onFinished_(std::move(onFinished)) {}

  void follow(LatestValueSubscription<VolumeUpdateNotification> updates, std::stop_token stop) {
    // Must precede the stop callback: if a stop was already requested, std::stop_callback runs
    // CancelUpdates inside its constructor, which dereferences `updates_`. readNext still follows,
    // so the end arrives the usual way through `onFinished_`.
    updates_ = std::move(updates);
    onStop_.emplace(std::move(stop), CancelUpdates{this});
    readNext();
  }

 private:
  struct CancelUpdates {
    // A raw pointer is enough because the callback lives in the follower's own `onStop_`; a shared
    // one would make the follower own itself.
    PresentationFollower* follower;
    void operator()() const { follower->updates_->cancel(); }
  };

  void readNext() {
    // Capturing self keeps the follower alive between updates. The next receive is posted after
    // `onUpdate_` returns, so there is one pending at a time.
    updates_->nextAsync(replyQueue_, [self = shared_from_this()](std::optional<VolumeUpdateNotification> update) {
      if (!update) {
        // Unhooks the stop token before reporting, so a stop requested from `onFinished_` or later
        // does not cancel a finished subscription. Destroying a std::stop_callback also waits for
        // a cancel running on another thread.
        self->onStop_.reset();
        // Moved out so that what the callback captured is released right after the call, not with
        // the follower.
        std::exchange(self->onFinished_, nullptr)();
        return;
      }
      self->onUpdate_(*update);
      self->readNext();
    });
  }

  Executor& replyQueue_;
  const std::function<void(VolumeUpdateNotification)> onUpdate_;
  CoordinatedVolumeActor::Done onFinished_;
  std::optional<LatestValueSubscription<VolumeUpdateNotification>> updates_;
  // Declared after `updates_` so it is destroyed first; a stop arriving during destruction can't
  // then reach a subscription that is gone.
  std::optional<std::stop_callback<CancelUpdates>> onStop_;
};

}  // namespace

CoordinatedVolumeActor::~CoordinatedVolumeActor() = default;

// `actor` must be non-null: the forwarding methods dereference it unchecked.
VolumeActorAdapter::VolumeActorAdapter(std::shared_ptr<VolumeActor> actor) : actor_(std::move(actor)) {}

CoordinatedVolumeActorFactory VolumeActorAdapter::factory() {
  return [](VolumeActorConfiguration configuration) -> std::shared_ptr<CoordinatedVolumeActor> {
    return std::make_shared<VolumeActorAdapter>(VolumeActor::make(std::move(configuration)));
  };
}

void VolumeActorAdapter::start(Executor& replyQueue, Done done) { actor_->start(replyQueue, std::move(done)); }

void VolumeActorAdapter::shutdown(Executor& replyQueue, Done done) { actor_->shutdown(replyQueue, std::move(done)); }

void VolumeActorAdapter::abortScanWithReason(std::string reason, Executor& replyQueue, Done done) {
  // The actor's bool answer is dropped; `done` reports just that the actor replied.
  actor_->abortScanWithReason(std::move(reason), replyQueue, [done = std::move(done)](bool) mutable { done(); });
}

void VolumeActorAdapter::requestScanAbort(Executor& replyQueue, Reply<ScanAbortOutcome> reply) {
  actor_->requestScanAbort(replyQueue, std::move(reply));
}

void VolumeActorAdapter::enableWatch(Executor& replyQueue, Reply<bool> reply) {
  actor_->enableWatch(replyQueue, std::move(reply));
}

void VolumeActorAdapter::disableWatch(Executor& replyQueue, Reply<bool> reply) {
  actor_->disableWatch(replyQueue, std::move(reply));
}

void VolumeActorAdapter::checkRootAvailability(Executor& replyQueue, Done done) {
  actor_->checkRootAvailability(replyQueue, std::move(done));
}

void VolumeActorAdapter::scanStatus(Executor& replyQueue, Reply<VolumeActorScanStatus> reply) {
  actor_->scanStatus(replyQueue, std::move(reply));
}

void VolumeActorAdapter::statusPresentationSnapshot(Executor& replyQueue,
                                                    Reply<VolumeStatusPresentationSnapshot> reply) {
  actor_->statusPresentationSnapshot(replyQueue, std::move(reply));
}

void VolumeActorAdapter::followPresentationUpdates(std::stop_token stop, Executor& replyQueue,
                                                   std::function<void(VolumeUpdateNotification)> onUpdate,
                                                   Done onFinished) {
  // The callback holds the follower until the subscription arrives; after that the pending receive
  // does. The stop token travels along, so a stop requested in between is seen in `follow`.
  auto follower = std::make_shared<PresentationFollower>(replyQueue, std::move(onUpdate), std::move(onFinished));
  actor_->presentationUpdates(replyQueue, [follower, stop = std::move(stop)](
                                              LatestValueSubscription<VolumeUpdateNotification> updates) mutable {
    follower->follow(std::move(updates), std::move(stop));
  });
}

void VolumeActorAdapter::setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) {
  // Set on the actor's queue ahead of any later request; nothing waits for it.
  static_cast<void>(actor_->setFullRescanScheduledSink(std::move(sink)));
}

std::uint64_t VolumeActorAdapter::publishedVersion() const { return actor_->publishedVersion(); }

void VolumeActorAdapter::rescanSubtree(std::string path, Executor& replyQueue,
                                       Reply<VolumeTargetedRescanOutcome> reply) {
  // Passes false where rescanSubtreeNow passes true; the two are otherwise the same call.
  actor_->rescanSubtree(std::move(path), false, replyQueue, std::move(reply));
}

void VolumeActorAdapter::watchPerformanceSnapshot(Executor& replyQueue,
                                                  Reply<std::optional<WatchPerformanceSnapshot>> reply) {
  actor_->watchPerformanceSnapshot(replyQueue, std::move(reply));
}

void VolumeActorAdapter::statusWithCompleteness(VolumeInfo volume, Executor& replyQueue,
                                                Reply<std::optional<StatusWithCompleteness>> reply) {
  // Status and evidence come from one sample, so the report and the status beside it can't
  // disagree through a change in between.
  actor_->completenessSample(replyQueue, [volume = std::move(volume), reply = std::move(reply)](
                                             VolumeActor::CompletenessSample sample) mutable {
    // Has to be built before the reply below moves scanStatus out of the sample. The report may be
    // none, while the outer optional in the reply always holds a value.
    std::optional<QuorrelCLICompletenessReport> completeness =
        cliCompletenessReport(volume, sample.status.scanStatus, sample.evidence);
    reply(StatusWithCompleteness{std::move(sample.status.scanStatus), std::move(completeness)});
  });
}

std::optional<ScanEventBufferDiagnostics> VolumeActorAdapter::currentScanBufferDiagnostics() const {
  return actor_->scanBufferDiagnostics();
}

std::optional<PublishedIndexSnapshot> VolumeActorAdapter::publishedIndexSnapshot() const {
  return actor_->publishedIndexSnapshot();
}

void VolumeActorAdapter::presentationSnapshot(std::optional<VolumeChangeJournalCursor> cursor, Executor& replyQueue,
                                              Reply<VolumePresentationSnapshot> reply) {
  actor_->presentationSnapshot(cursor, replyQueue, std::move(reply));
}

void VolumeActorAdapter::setScanPublishCadence(std::optional<ScanPublishCadence> cadence, Executor& replyQueue,
                                               Done done) {
  actor_->setScanPublishCadence(cadence, replyQueue, std::move(done));
}

void VolumeActorAdapter::reconcileChange(std::string path, Executor& replyQueue, Done done) {
  actor_->reconcileChanges({std::move(path)}, replyQueue, std::move(done));
}

void VolumeActorAdapter::rescan(Executor& replyQueue, Done done) { actor_->rescan(replyQueue, std::move(done)); }

void VolumeActorAdapter::rescanSubtreeNow(std::string path, Executor& replyQueue,
                                          Reply<VolumeTargetedRescanOutcome> reply) {
  actor_->rescanSubtree(std::move(path), true, replyQueue, std::move(reply));
}

void VolumeActorAdapter::publishedNode(std::string path, std::uint64_t version, Executor& replyQueue,
                                       Reply<std::optional<FilesystemMetadataLookup>> reply) {
  actor_->publishedNode(std::move(path), version, replyQueue, std::move(reply));
}

void VolumeActorAdapter::indexRootWithMetadata(Executor& replyQueue,
                                               Reply<std::optional<VolumeActor::IndexRootWithMetadata>> reply) {
  // The actor answers with a plain value where the interface has an optional, so through this
  // adapter the reply always holds one.
  actor_->indexRootWithMetadata(replyQueue, [reply = std::move(reply)](VolumeActor::IndexRootWithMetadata live) mutable {
    reply(std::move(live));
  });
}

void VolumeActorAdapter::completenessBindingEvidence(std::uint64_t version, Executor& replyQueue,
                                                     Reply<std::optional<VolumeCompletenessBindingEvidence>> reply) {
  actor_->completenessBindingEvidence(version, replyQueue, std::move(reply));
}

}  // namespace quorrel
