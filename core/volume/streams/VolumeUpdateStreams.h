#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/volume/records/IndexUpdate.h"
#include "core/volume/records/VolumeUpdateNotification.h"
#include "core/volume/streams/VolumeChangeJournal.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/LatestValueStream.h"
#include "platform/dispatch/LatestValueSubscription.h"

namespace quorrel {

// How a volume tells the outside about its index: every IndexUpdate to its index-update
// subscribers, and a coalesced VolumeUpdateNotification to each presentation subscriber whenever
// something it shows changed (then it fetches a snapshot). It also keeps the change journal whose
// position the notifications carry, and the revisions that number what happened.
//
// Every stream keeps only its newest undelivered element, so the volume never waits for a reader
// and a reader that stops reading costs one slot. Readers may leave from any thread: their
// streams' termination handlers only post the removal to the owner's queue, holding this object
// weakly. Every call below must be made on that queue.
class VolumeUpdateStreams : public std::enable_shared_from_this<VolumeUpdateStreams> {
 public:
  // The owner's index versions, asked on its queue whenever a notification or a closing update is made.
  struct PublicationState {
    std::uint64_t indexVersion = 0;      // the current index version
    std::uint64_t publishedVersion = 0;  // the version last published to readers
  };

  static constexpr std::string_view kDefaultUnavailableReason = "Monitoring stopped.";

  // `lastPresentationSubscriberLeft` runs on the owner's queue when a reader who leaves was the
  // last presentation subscriber, so the owner can stop work done only for them.
  static std::shared_ptr<VolumeUpdateStreams> make(std::shared_ptr<Executor> ownerQueue,
                                                   std::function<PublicationState()> publicationState,
                                                   std::function<void()> lastPresentationSubscriberLeft = {});
  // Ends every stream still open, so no reader waits for an owner that is gone.
  ~VolumeUpdateStreams();
  VolumeUpdateStreams(const VolumeUpdateStreams&) = delete;
  VolumeUpdateStreams& operator=(const VolumeUpdateStreams&) = delete;

  // A stream of every update broadcast from now on; nothing is delivered on subscription. After
  // shutdown it holds one volumeShutdown update with the unavailable reason, and ends.
  LatestValueSubscription<IndexUpdate> indexUpdates();

  // A stream that starts with the current notification and then wakes the reader only when a
  // presented field changed. After shutdown it holds that one notification, and ends.
  LatestValueSubscription<VolumeUpdateNotification> presentationUpdates();

  void removePresentationSubscriber(std::uint64_t id);

  // Stamps `update` with the next presentation revision (a lifecycle kind also advances the
  // lifecycle revision), hands it to every index-update subscriber and notifies. Nothing at all
  // once shutting down.
  void broadcastIndexUpdate(IndexUpdate update);

  // Wakes every presentation subscriber whose last notification differs in a presented field.
  void notifyPresentationSubscribers();

  // A scan-status delivery: advances the presentation and status revisions, then notifies, so
  // every subscriber wakes once.
  void recordScanStatusDelivery();

  VolumeUpdateNotification makeUpdateNotification() const;

  // Why the volume is no longer available, announced by the shutdown (by default "Monitoring stopped.").
  void setUnavailableReason(std::string reason) { unavailableReason_ = std::move(reason); }

  // From now on broadcasts do nothing and new subscribers get only the closing element.
  void beginShutdown();
  // Records the unavailable reason (by default "Monitoring stopped."), sends every index-update
  // subscriber a last volumeShutdown update and every presentation subscriber a last notification,
  // then ends all streams. Begins the shutdown if that was not done; a second call does nothing.
  void finishShutdown();

  VolumeChangeJournal& changeJournal() noexcept { return changeJournal_; }
  const VolumeChangeJournal& changeJournal() const noexcept { return changeJournal_; }

  bool isShuttingDown() const noexcept { return isShuttingDown_; }
  const std::optional<std::string>& unavailableReason() const noexcept { return unavailableReason_; }
  std::uint64_t presentationRevision() const noexcept { return presentationRevision_; }
  std::uint64_t statusPresentationRevision() const noexcept { return statusPresentationRevision_; }
  std::uint64_t lifecyclePresentationRevision() const noexcept { return lifecyclePresentationRevision_; }
  // Notifications displaced in a subscriber's stream before it took them.
  std::uint64_t presentationNotificationDropCount() const noexcept { return presentationNotificationDropCount_; }
  std::int64_t presentationSubscriberCount() const noexcept {
    return static_cast<std::int64_t>(presentationSubscribers_.size());
  }
  std::size_t indexUpdateSubscriberCount() const noexcept { return updateSubscribers_.size(); }

 private:
  enum class SubscriberKind { indexUpdates, presentation };
  struct PresentationSubscriber {
    std::shared_ptr<LatestValueStream<VolumeUpdateNotification>> stream;
    VolumeUpdateNotification lastNotification;
  };

  VolumeUpdateStreams(std::shared_ptr<Executor> ownerQueue, std::function<PublicationState()> publicationState,
                      std::function<void()> lastPresentationSubscriberLeft);

  template <class T>
  void removeOnTermination(LatestValueStream<T>& stream, SubscriberKind kind, std::uint64_t id);
  void removeSubscriber(SubscriberKind kind, std::uint64_t id);
  IndexUpdate shutdownUpdate(std::optional<std::string> reason) const;

  const std::shared_ptr<Executor> ownerQueue_;
  const std::function<PublicationState()> publicationState_;
  const std::function<void()> lastPresentationSubscriberLeft_;

  std::map<std::uint64_t, std::shared_ptr<LatestValueStream<IndexUpdate>>> updateSubscribers_;
  std::uint64_t nextUpdateSubscriberID_ = 0;  // the last id handed out
  std::map<std::uint64_t, PresentationSubscriber> presentationSubscribers_;
  std::uint64_t nextPresentationSubscriberID_ = 0;
  std::uint64_t presentationRevision_ = 0;
  std::uint64_t statusPresentationRevision_ = 0;
  std::uint64_t lifecyclePresentationRevision_ = 0;
  std::uint64_t presentationNotificationDropCount_ = 0;
  bool isShuttingDown_ = false;
  bool isClosed_ = false;
  std::optional<std::string> unavailableReason_;
  VolumeChangeJournal changeJournal_;
};

}  // namespace quorrel
