/*
 * Drives the two streams that tell readers about a volume, index updates and presentation
 * notifications, and checks what arrives and how readers leave. The fixture's callback supplies
 * the version numbers, so changing `publication` changes what later notifications carry. A
 * broadcast reaches subscribers without the queue, whereas a reader's departure is posted there
 * and takes effect on drain(). Shutdown goes in two steps: beginShutdown() silences broadcasts,
 * then finishShutdown() sends the closing elements.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/volume/streams/VolumeUpdateStreams.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using ::testing::Optional;
using UpdateKind = IndexUpdate::Kind;

// The test thread plays the volume's queue: it calls the streams and drains what readers post.
class VolumeUpdateStreamsTest : public ::testing::Test {
 protected:
  std::shared_ptr<MainQueue> queue = std::make_shared<MainQueue>();
  // The two versions start apart so that a test can tell which one a notification carries: 7 is
  // published, 10 is merely applied.
  VolumeUpdateStreams::PublicationState publication{.indexVersion = 10, .publishedVersion = 7};
  int lastSubscriberLeftCount = 0;
  // Declared last and therefore destroyed first, before the members that its callbacks read
  // through `this`.
  std::shared_ptr<VolumeUpdateStreams> streams = VolumeUpdateStreams::make(
      queue, [this] { return publication; }, [this] { ++lastSubscriberLeftCount; });

  // A publication: the published version moves, which every presentation subscriber shows.
  void publish() {
    // Brings both versions level: from 10 and 7 the first call makes 11 and 11.
    ++publication.indexVersion;
    publication.publishedVersion = publication.indexVersion;
    streams->broadcastIndexUpdate({.kind = UpdateKind::scanBatch, .indexVersion = publication.indexVersion});
  }
};

TEST_F(VolumeUpdateStreamsTest, APresentationSubscriberStartsFromNowAnIndexUpdateSubscriberFromTheNextBroadcast) {
  auto updates = streams->indexUpdates();
  auto notifications = streams->presentationUpdates();
  EXPECT_EQ(updates.tryNext(), std::nullopt);
  // The first four values are the revision, the published version, the status revision and the
  // lifecycle revision. The closing flag is true until shutdown.
  EXPECT_THAT(notifications.tryNext(), Optional(VolumeUpdateNotification{0, 7, 0, 0, 0, 0, true}));

  const IndexUpdate aborted{.kind = UpdateKind::scanAborted, .reason = "The scan failed.", .indexVersion = 10};
  streams->broadcastIndexUpdate(aborted);
  // The broadcaster leaves the revision unset and the streams stamp it; the other fields must
  // arrive unchanged.
  IndexUpdate stamped = aborted;
  stamped.revision = 1;
  EXPECT_THAT(updates.tryNext(), Optional(stamped));
  // The published version is still 7. The reader is woken by the lifecycle revision, which an
  // aborted scan advances.
  EXPECT_THAT(notifications.tryNext(), Optional(VolumeUpdateNotification{1, 7, 0, 1, 0, 0, true}));
}

TEST_F(VolumeUpdateStreamsTest, OnlyLifecycleKindsAdvanceTheLifecycleRevision) {
  for (UpdateKind kind : {UpdateKind::scanBatch, UpdateKind::scanComplete, UpdateKind::scanAborted, UpdateKind::fsEventDelta, UpdateKind::targetedRescan,
                    UpdateKind::streamDegraded, UpdateKind::volumeShutdown}) {
    // Taken before and after each broadcast, so each kind is judged by its own step and not by
    // what earlier kinds added up to.
    const auto before = streams->makeUpdateNotification();
    streams->broadcastIndexUpdate({.kind = kind});
    const auto after = streams->makeUpdateNotification();
    EXPECT_EQ(after.revision, before.revision + 1);
    const bool lifecycle = kind == UpdateKind::scanComplete || kind == UpdateKind::scanAborted || kind == UpdateKind::streamDegraded ||
                           kind == UpdateKind::volumeShutdown;
    EXPECT_EQ(after.lifecycleRevision, before.lifecycleRevision + (lifecycle ? 1 : 0));
    EXPECT_EQ(after.statusRevision, before.statusRevision);
  }
}

TEST_F(VolumeUpdateStreamsTest, ProgressAloneWakesNobodyButAStatusDeliveryWakesEveryoneOnce) {
  auto first = streams->presentationUpdates();
  auto second = streams->presentationUpdates();
  // Both readers first take the element that they start with, or the checks below would find that
  // one instead of a wake.
  first.tryNext();
  second.tryNext();

  streams->broadcastIndexUpdate({.kind = UpdateKind::scanBatch, .changedPaths = {"/r/a"}, .progress = ScanProgress{}});
  // The revision counts the broadcast even though no reader hears of it: the published version,
  // status, lifecycle and journal position all stayed where they were.
  EXPECT_EQ(streams->presentationRevision(), 1U);
  EXPECT_EQ(first.tryNext(), std::nullopt);
  EXPECT_EQ(second.tryNext(), std::nullopt);

  streams->recordScanStatusDelivery();
  // Revision 2 because the silent progress broadcast already took 1; the status revision moves
  // from 0 to 1.
  const VolumeUpdateNotification woken{2, 7, 1, 0, 0, 0, true};
  EXPECT_THAT(first.tryNext(), Optional(woken));
  EXPECT_THAT(second.tryNext(), Optional(woken));
  EXPECT_EQ(first.tryNext(), std::nullopt);
  EXPECT_EQ(streams->presentationNotificationDropCount(), 0U);
}

TEST_F(VolumeUpdateStreamsTest, AReaderThatFallsBehindHoldsOnlyTheNewestAndTheDroppedWakesAreCounted) {
  auto notifications = streams->presentationUpdates();
  // Empties the slot, so that what is counted below comes from the loop alone.
  notifications.tryNext();
  // Versions 11 to 15 pass through a slot that holds one element. 15 stays, and the four before it
  // were replaced unread.
  for (int change = 0; change < 5; ++change) {
    publish();
  }
  const auto held = notifications.tryNext();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->publishedVersion, 15U);
  EXPECT_EQ(held->revision, 5U);
  EXPECT_EQ(streams->presentationNotificationDropCount(), 4U);
  EXPECT_EQ(notifications.tryNext(), std::nullopt);
}

TEST_F(VolumeUpdateStreamsTest, AJournaledBatchWakesReadersWithTheNewJournalPosition) {
  streams->changeJournal().reset();  // the first scan completed
  auto notifications = streams->presentationUpdates();
  EXPECT_EQ(notifications.tryNext()->changeJournalEpoch, 1U);

  // Just the applied version moves, to 11. With the published version still at 7, it is the
  // journal position that gives readers something new.
  ++publication.indexVersion;
  const std::vector<FileChange> changes{{"/r/a", FSDelta::Kind::added}, {"/r/b", FSDelta::Kind::removed}};
  // Appended before the broadcast, because the notification carries the journal's position at that
  // moment; the other way round it would announce the old sequence.
  streams->changeJournal().append(changes, publication.indexVersion, Timestamp{});
  streams->broadcastIndexUpdate({.kind = UpdateKind::fsEventDelta,
                                 .changedPaths = {"/r/a", "/r/b"},
                                 .changes = changes,
                                 .indexVersion = publication.indexVersion});
  const auto woken = notifications.tryNext();
  ASSERT_TRUE(woken);
  EXPECT_EQ(woken->changeJournalSequence, 2U);
  EXPECT_EQ(woken->publishedVersion, 7U);  // applied, not yet published
}

TEST_F(VolumeUpdateStreamsTest, ShutdownSendsEveryReaderALastElementAndEndsItsStream) {
  auto updates = streams->indexUpdates();
  auto notifications = streams->presentationUpdates();
  notifications.tryNext();

  streams->beginShutdown();
  // The broadcast is dropped, but the fixture's versions still move to 11, which is why the
  // closing elements below carry 11.
  publish();  // ignored from now on
  EXPECT_EQ(streams->presentationRevision(), 0U);
  EXPECT_EQ(updates.tryNext(), std::nullopt);

  streams->finishShutdown();
  // An element for a reader who was there all along has no reason text, unlike the one that late
  // subscribers get further down.
  EXPECT_THAT(updates.tryNext(),
              Optional(IndexUpdate{.kind = UpdateKind::volumeShutdown, .revision = 1, .indexVersion = 11}));
  // next() would wait on an open stream. It returns empty at once because the closing element was
  // the last.
  EXPECT_EQ(updates.next(), std::nullopt);
  EXPECT_THAT(notifications.tryNext(), Optional(VolumeUpdateNotification{1, 11, 0, 1, 0, 0, false}));
  EXPECT_EQ(notifications.next(), std::nullopt);
  EXPECT_EQ(streams->unavailableReason(), "Monitoring stopped.");
  EXPECT_EQ(streams->presentationSubscriberCount(), 0);
  EXPECT_EQ(streams->indexUpdateSubscriberCount(), 0U);

  // Late subscribers get one closing element at the current revision, and nothing is registered.
  auto lateUpdates = streams->indexUpdates();
  // Revision 1 again: answering a late subscriber is not an update and does not count as one.
  EXPECT_THAT(lateUpdates.tryNext(),
              Optional(IndexUpdate{
                  .kind = UpdateKind::volumeShutdown, .reason = "Monitoring stopped.", .revision = 1, .indexVersion = 11}));
  EXPECT_EQ(lateUpdates.next(), std::nullopt);
  auto lateNotifications = streams->presentationUpdates();
  EXPECT_THAT(lateNotifications.tryNext(), Optional(VolumeUpdateNotification{1, 11, 0, 1, 0, 0, false}));
  EXPECT_EQ(lateNotifications.next(), std::nullopt);
  EXPECT_EQ(streams->presentationSubscriberCount(), 0);

  // A second call repeats nothing, so the revision stays at 1.
  streams->finishShutdown();
  EXPECT_EQ(streams->presentationRevision(), 1U);
  queue->drain();  // the removals that the ended streams posted find nothing to remove
  // The callback reports readers leaving of their own accord; streams ended by shutdown do not
  // trigger it.
  EXPECT_EQ(lastSubscriberLeftCount, 0);
}

TEST_F(VolumeUpdateStreamsTest, ReadersWhoLeaveAreRemovedOnTheOwnersQueue) {
  // Held in optionals so that each subscription can be destroyed at a chosen moment; its
  // destruction is how a reader leaves.
  std::optional<LatestValueSubscription<VolumeUpdateNotification>> first(streams->presentationUpdates());
  std::optional<LatestValueSubscription<VolumeUpdateNotification>> second(streams->presentationUpdates());
  std::optional<LatestValueSubscription<IndexUpdate>> updates(streams->indexUpdates());

  streams->removePresentationSubscriber(99);  // not registered: nothing happens
  first.reset();
  EXPECT_EQ(streams->presentationSubscriberCount(), 2);  // only posted so far
  queue->drain();
  EXPECT_EQ(streams->presentationSubscriberCount(), 1);
  EXPECT_EQ(lastSubscriberLeftCount, 0);

  second.reset();
  updates.reset();
  queue->drain();
  EXPECT_EQ(streams->presentationSubscriberCount(), 0);
  EXPECT_EQ(streams->indexUpdateSubscriberCount(), 0U);
  // Called when the last presentation reader went, not once per reader: three subscriptions ended,
  // and the count is 1.
  EXPECT_EQ(lastSubscriberLeftCount, 1);
}

// Readers read on threads of their own and leave from there while the volume keeps publishing;
// under ThreadSanitizer this shows that leaving touches nothing of the volume's but its queue.
TEST_F(VolumeUpdateStreamsTest, ReadersLeavingFromTheirOwnThreadsNeverTouchTheVolumesState) {
  constexpr int kReaders = 6;
  std::atomic<int> reads = 0;
  std::vector<std::jthread> readers;
  for (int index = 0; index < kReaders; ++index) {
    // The subscription is made on this thread, which plays the volume's queue, and then moved into
    // the reader's thread. There it is read up to three times and given up.
    readers.emplace_back([&reads, subscription = streams->presentationUpdates()]() mutable {
      for (int read = 0; read < 3 && subscription.next(); ++read) {
        reads.fetch_add(1);
      }
    });
    readers.emplace_back([&reads, subscription = streams->indexUpdates()]() mutable {
      for (int read = 0; read < 3 && subscription.next(); ++read) {
        reads.fetch_add(1);
      }
    });
  }
  // Bounds the loop, so a reader that is never removed fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool allLeft = false;
  // Publishing must go on until everyone has left: next() waits for a new element, and a slot
  // keeps just the newest, so no fixed number of broadcasts would guarantee three reads each.
  // Draining in the same loop carries out the removals.
  while (!allLeft && std::chrono::steady_clock::now() < deadline) {
    publish();
    queue->drain();
    allLeft = streams->presentationSubscriberCount() == 0 && streams->indexUpdateSubscriberCount() == 0;
    std::this_thread::yield();
  }
  EXPECT_TRUE(allLeft);
  // Destroying a jthread joins it, so the counter is final when it is read below.
  readers.clear();
  // Six readers of each of the two streams with three reads each make 36.
  EXPECT_EQ(reads.load(), 2 * kReaders * 3);
  // All readers subscribed before the first drain, so the number of presentation readers reaches
  // zero once.
  EXPECT_EQ(lastSubscriberLeftCount, 1);
}

TEST_F(VolumeUpdateStreamsTest, ReadersWaitingWhenTheStreamsGoAwayAreReleased) {
  auto notifications = streams->presentationUpdates();
  notifications.tryNext();
  // Starts out holding a value, so that an empty result can come from next() alone.
  std::optional<VolumeUpdateNotification> received = VolumeUpdateNotification{};
  std::jthread reader([&] { received = notifications.next(); });
  // The reader may be waiting already or may call next() after this; both orders must end with an
  // empty result.
  streams.reset();
  reader.join();
  EXPECT_EQ(received, std::nullopt);
  // The queue outlives the streams here and must have no work left over from them.
  EXPECT_EQ(queue->drain(), 0U);
}

}  // namespace
}  // namespace quorrel
