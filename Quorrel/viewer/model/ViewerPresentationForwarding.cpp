/*
 * Turns an actor's stream of update notifications into snapshots applied to a viewer model, with
 * `fetching_` as the gate between them. The gate is shut from start() until the first snapshot is
 * in place and any actor start is over, and again during each fetch(). A notification that comes
 * while it is shut lands in the one-place `waiting_`, which passOnWaiting() replays once the gate
 * opens. Callbacks hold the object weakly, so the pointer start() returns decides how long it
 * lives.
 */
#include "Quorrel/viewer/model/ViewerPresentationForwarding.h"

#include <utility>

namespace quorrel {

std::shared_ptr<ViewerPresentationForwarding> ViewerPresentationForwarding::start(
    std::shared_ptr<CoordinatedVolumeActor> actor, WeakViewerViewModelRef model, Executor& mainQueue,
    bool startsActor) {
  // The constructor is private, out of std::make_shared's reach. The shared_ptr must exist before
  // any callback is made, since weak_from_this() depends on it later.
  std::shared_ptr<ViewerPresentationForwarding> forwarding(
      new ViewerPresentationForwarding(std::move(actor), std::move(model), mainQueue));
  // Subscribed before the first fetch, so that nothing published between the two is missed: a
  // notification that arrives meanwhile waits for the first snapshot like any during a fetch.
  forwarding->fetching_ = true;
  forwarding->actor_->followPresentationUpdates(
      forwarding->stop_.get_token(), mainQueue,
      [weak = std::weak_ptr(forwarding)](VolumeUpdateNotification notification) {
        if (auto self = weak.lock()) {
          self->notified(notification);
        }
      },
      [] {});  // the stream ends with the actor or stop(): nothing is left to forward
  forwarding->actor_->presentationSnapshot(
      std::nullopt, mainQueue,
      [weak = std::weak_ptr(forwarding), startsActor](VolumePresentationSnapshot snapshot) {
        if (auto self = weak.lock()) {
          self->applyFirst(std::move(snapshot), startsActor);
        }
      });
  return forwarding;
}

ViewerPresentationForwarding::ViewerPresentationForwarding(std::shared_ptr<CoordinatedVolumeActor> actor,
                                                           WeakViewerViewModelRef model, Executor& mainQueue)
    : actor_(std::move(actor)), model_(std::move(model)), mainQueue_(mainQueue) {}

ViewerPresentationForwarding::~ViewerPresentationForwarding() { stop(); }

void ViewerPresentationForwarding::applyFirst(VolumePresentationSnapshot snapshot, bool startsActor) {
  auto model = model_.lock();
  if (!model || stop_.stop_requested()) {
    // `fetching_` stays true on this path, so later notifications are at most stored and the empty
    // `last_` is never read.
    return;
  }
  model->applyPresentation(snapshot);
  lastRevision_ = snapshot.status.revision;
  last_ = std::move(snapshot);
  if (!startsActor) {
    fetching_ = false;
    passOnWaiting();
    return;
  }
  // Followed only once the actor has started: what it publishes meanwhile waits, the newest kept.
  actor_->start(mainQueue_, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || self->stop_.stop_requested()) {
      return;
    }
    self->fetching_ = false;
    self->passOnWaiting();
  });
}

// Reads `last_` unchecked: notified() gets here only once `fetching_` is false, which first
// happens after applyFirst() has filled `last_`.
bool ViewerPresentationForwarding::showsNothingNew(const VolumeUpdateNotification& notification) const {
  const VolumeStatusPresentationSnapshot& status = last_->status;
  return notification.publishedVersion == status.publishedVersion &&
         notification.statusRevision == status.statusRevision &&
         notification.lifecycleRevision == status.lifecycleRevision &&
         notification.changeJournalEpoch == last_->changes.epoch &&
         notification.changeJournalSequence == last_->changes.nextCursor.sequence &&
         notification.isAvailable == status.isAvailable;
}

void ViewerPresentationForwarding::notified(const VolumeUpdateNotification& notification) {
  if (stop_.stop_requested() || notification.revision <= lastRevision_) {
    return;
  }
  if (fetching_) {
    waiting_ = notification;
    return;
  }
  if (showsNothingNew(notification)) {
    lastRevision_ = notification.revision;
    return;
  }
  fetch();
}

void ViewerPresentationForwarding::fetch() {
  fetching_ = true;
  actor_->presentationSnapshot(
      last_->changes.nextCursor, mainQueue_, [weak = weak_from_this()](VolumePresentationSnapshot snapshot) {
        auto self = weak.lock();
        if (!self) {
          return;
        }
        self->fetching_ = false;
        auto model = self->model_.lock();
        if (!model || self->stop_.stop_requested()) {
          return;
        }
        model->applyPresentationUpdate(snapshot);
        // A notification that showed nothing new may have moved `lastRevision_` beyond this
        // snapshot's revision, and the mark must not go back.
        self->lastRevision_ = std::max(self->lastRevision_, snapshot.status.revision);
        self->last_ = std::move(snapshot);
        self->passOnWaiting();
      });
}

void ViewerPresentationForwarding::passOnWaiting() {
  // The slot is emptied before the replay, which may start another fetch. With 12 waiting, a
  // snapshot of revision 12 makes notified() drop it as already seen; after one of revision 11 it
  // is compared, and fetched if it shows something new.
  if (auto waiting = std::exchange(waiting_, std::nullopt)) {
    notified(*waiting);
  }
}

}  // namespace quorrel
