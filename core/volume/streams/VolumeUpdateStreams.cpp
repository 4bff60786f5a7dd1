/*
 * Fans index updates and notifications out to two maps of subscriber streams, keyed by increasing
 * ids. A broadcast raises the revisions, stamps the update, publishes it and then compares a fresh
 * notification with the last one each presentation subscriber was sent. Leaving takes the opposite
 * path: a stream's termination handler posts to the owner's queue, where the id is erased.
 * Shutdown has two steps, beginShutdown() to silence broadcasts and finishShutdown() to send the
 * closing elements and empty both maps.
 */
#include "core/volume/streams/VolumeUpdateStreams.h"

#include <utility>

namespace quorrel {

std::shared_ptr<VolumeUpdateStreams> VolumeUpdateStreams::make(std::shared_ptr<Executor> ownerQueue,
                                                               std::function<PublicationState()> publicationState,
                                                               std::function<void()> lastPresentationSubscriberLeft) {
  // The constructor is private, which std::make_shared cannot reach, and shared ownership is
  // required because removeOnTermination() relies on weak_from_this().
  return std::shared_ptr<VolumeUpdateStreams>(new VolumeUpdateStreams(
      std::move(ownerQueue), std::move(publicationState), std::move(lastPresentationSubscriberLeft)));
}

VolumeUpdateStreams::VolumeUpdateStreams(std::shared_ptr<Executor> ownerQueue,
                                         std::function<PublicationState()> publicationState,
                                         std::function<void()> lastPresentationSubscriberLeft)
    : ownerQueue_(std::move(ownerQueue)),
      publicationState_(std::move(publicationState)),
      lastPresentationSubscriberLeft_(std::move(lastPresentationSubscriberLeft)) {}

VolumeUpdateStreams::~VolumeUpdateStreams() {
  // The weak references in the termination handlers can no longer be locked here, so no removal
  // can alter the maps during these loops.
  for (auto& [id, stream] : updateSubscribers_) {
    stream->finish();
  }
  for (auto& [id, subscriber] : presentationSubscribers_) {
    subscriber.stream->finish();
  }
}

LatestValueSubscription<IndexUpdate> VolumeUpdateStreams::indexUpdates() {
  const std::uint64_t id = ++nextUpdateSubscriberID_;
  auto stream = std::make_shared<LatestValueStream<IndexUpdate>>();
  if (isShuttingDown_) {
    stream->publish(shutdownUpdate(unavailableReason_));
    stream->finish();
  } else {
    updateSubscribers_.emplace(id, stream);
    removeOnTermination(*stream, SubscriberKind::indexUpdates, id);
  }
  return LatestValueSubscription<IndexUpdate>(std::move(stream));
}

LatestValueSubscription<VolumeUpdateNotification> VolumeUpdateStreams::presentationUpdates() {
  const std::uint64_t id = ++nextPresentationSubscriberID_;
  auto stream = std::make_shared<LatestValueStream<VolumeUpdateNotification>>();
  const VolumeUpdateNotification notification = makeUpdateNotification();
  stream->publish(notification);  // a new stream: nothing to displace
  if (isShuttingDown_) {
    stream->finish();
  } else {
    // The notification just published becomes the baseline, so the next notify wakes this reader
    // only for a change made after it subscribed.
    presentationSubscribers_.emplace(id, PresentationSubscriber{stream, notification});
    removeOnTermination(*stream, SubscriberKind::presentation, id);
  }
  return LatestValueSubscription<VolumeUpdateNotification>(std::move(stream));
}

void VolumeUpdateStreams::removePresentationSubscriber(std::uint64_t id) {
  // Only the call that really erased the last entry reports it; a repeated id, or one whose map
  // finishShutdown() has emptied, erases nothing.
  if (presentationSubscribers_.erase(id) == 1 && presentationSubscribers_.empty() && lastPresentationSubscriberLeft_) {
    lastPresentationSubscriberLeft_();
  }
}

void VolumeUpdateStreams::broadcastIndexUpdate(IndexUpdate update) {
  if (isShuttingDown_) {
    return;
  }
  ++presentationRevision_;
  if (IndexUpdate::isLifecycle(update.kind)) {
    ++lifecyclePresentationRevision_;
  }
  update.revision = presentationRevision_;
  for (auto& [id, stream] : updateSubscribers_) {
    stream->publish(update);
  }
  notifyPresentationSubscribers();
}

void VolumeUpdateStreams::notifyPresentationSubscribers() {
  const VolumeUpdateNotification notification = makeUpdateNotification();
  for (auto& [id, subscriber] : presentationSubscribers_) {
    if (!notification.differsForPresentation(subscriber.lastNotification)) {
      continue;
    }
    if (subscriber.stream->publish(notification)) {
      ++presentationNotificationDropCount_;
    }
    subscriber.lastNotification = notification;
  }
}

void VolumeUpdateStreams::recordScanStatusDelivery() {
  ++presentationRevision_;
  ++statusPresentationRevision_;
  notifyPresentationSubscribers();
}

VolumeUpdateNotification VolumeUpdateStreams::makeUpdateNotification() const {
  // Filled by position, so the order must match the fields of VolumeUpdateNotification.
  // publicationState_ is called unchecked and must hold a callable.
  return {presentationRevision_,
          publicationState_().publishedVersion,
          statusPresentationRevision_,
          lifecyclePresentationRevision_,
          changeJournal_.epoch(),
          changeJournal_.sequence(),
          !isShuttingDown_};
}

void VolumeUpdateStreams::beginShutdown() { isShuttingDown_ = true; }

void VolumeUpdateStreams::finishShutdown() {
  // Tested apart from isShuttingDown_, which beginShutdown() may already have set while the
  // closing work is still to do.
  if (isClosed_) {
    return;
  }
  isClosed_ = true;
  isShuttingDown_ = true;
  if (!unavailableReason_) {
    unavailableReason_ = std::string(kDefaultUnavailableReason);
  }
  // Raised before the closing update is built, so it carries a number newer than any broadcast.
  ++presentationRevision_;
  ++lifecyclePresentationRevision_;
  const IndexUpdate last = shutdownUpdate(std::nullopt);
  // Taking the map out first means removals posted by the ending streams find no entry left to
  // erase.
  for (auto& [id, stream] : std::exchange(updateSubscribers_, {})) {
    stream->publish(last);
    stream->finish();
  }
  // Has to precede the exchange below, which leaves no subscribers to notify. With isShuttingDown_
  // set, the notification's last field is now false.
  notifyPresentationSubscribers();
  for (auto& [id, subscriber] : std::exchange(presentationSubscribers_, {})) {
    subscriber.stream->finish();
  }
}

IndexUpdate VolumeUpdateStreams::shutdownUpdate(std::optional<std::string> reason) const {
  return IndexUpdate{.kind = IndexUpdate::Kind::volumeShutdown,
                     .reason = std::move(reason),
                     .revision = presentationRevision_,
                     .indexVersion = publicationState_().indexVersion};
}

template <class T>
void VolumeUpdateStreams::removeOnTermination(LatestValueStream<T>& stream, SubscriberKind kind, std::uint64_t id) {
  // A strong capture would let stream, handler and this object keep each other alive.
  stream.onTermination([weakSelf = weak_from_this(), kind, id] {
    // Any thread: touch nothing here but the queue, which this object keeps alive while locked.
    if (auto self = weakSelf.lock()) {
      self->ownerQueue_->post([weakSelf, kind, id] {
        if (auto streams = weakSelf.lock()) {
          streams->removeSubscriber(kind, id);
        }
      });
    }
  });
}

void VolumeUpdateStreams::removeSubscriber(SubscriberKind kind, std::uint64_t id) {
  if (kind == SubscriberKind::indexUpdates) {
    updateSubscribers_.erase(id);
  } else {
    removePresentationSubscriber(id);
  }
}

}  // namespace quorrel
