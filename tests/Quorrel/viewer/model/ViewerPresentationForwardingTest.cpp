/*
 * Checks how presentation forwarding carries an actor's changes to a viewer model: it subscribes,
 * applies a first snapshot, starts the actor, and from then on fetches a new snapshot when a
 * notification shows something new. The actor is a fake that records its calls and can hold its
 * replies, and work runs when the test drains the queue, so each step can be stopped and looked
 * at. Tests change one field of a notification that matches the first snapshot and count the
 * fetches that follow.
 */
#include "Quorrel/viewer/model/ViewerPresentationForwarding.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// A forwarding whose first snapshot (revision 5, status revision 2, published version 3, journal
// epoch 1 up to sequence 4, available) has been applied.
class ViewerPresentationForwardingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = harness.make();
    // These numbers and the journal's must agree with sameAsFirst(). If they drift apart, a
    // notification meant to show nothing new would cause a fetch.
    harness.actor->snapshot = ViewerModelHarness::snapshot(5, 2, 1, 3, VolumeScanState::scanning).status;
    harness.actor->journal = ViewerModelHarness::journal(1, 1, 4, 4);
  }

  void startForwarding() {
    harness.actor->calls.clear();  // the model's own first cadence
    forwarding = ViewerPresentationForwarding::start(harness.actor, model->weakRef(), harness.queue, true);
    harness.queue.drain();
  }

  // A notification that shows exactly what the first snapshot showed, at `revision`.
  static VolumeUpdateNotification sameAsFirst(std::uint64_t revision) {
    return {.revision = revision, .publishedVersion = 3, .statusRevision = 2, .lifecycleRevision = 0,
            .changeJournalEpoch = 1, .changeJournalSequence = 4, .isAvailable = true};
  }

  // Includes the first snapshot's fetch, so most tests note the count after starting and compare
  // with that.
  int fetches() const { return harness.actor->count("presentationSnapshot"); }

  // Declared first and so destroyed last, after the model and the forwarding that use its actor
  // and queue.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model;
  std::shared_ptr<ViewerPresentationForwarding> forwarding;
};

TEST_F(ViewerPresentationForwardingTest, SubscribesBeforeTheFirstSnapshotAndStartsTheActorAfterApplyingIt) {
  startForwarding();
  ASSERT_GE(harness.actor->calls.size(), 3u);
  // Subscribing comes first so that a change made while the first snapshot is being fetched still
  // arrives as a notification; the other way round, it could fall between the two.
  EXPECT_EQ(harness.actor->calls[0], "subscribe");
  EXPECT_EQ(harness.actor->calls[1], "presentationSnapshot");
  EXPECT_EQ(harness.actor->count("start"), 1);
  EXPECT_EQ(harness.actor->snapshotCursors.front(), std::nullopt) << "the first snapshot carries every entry";
  EXPECT_EQ(model->presentationIntake().lastPresentationRevision(), 5u);
}

TEST_F(ViewerPresentationForwardingTest, WhatTheActorPublishesWhileStartingWaitsUntilItStarted) {
  // Does the work of startForwarding() by hand, because replies must be held before the forwarding
  // starts.
  harness.actor->calls.clear();
  harness.actor->holdReplies = true;
  forwarding = ViewerPresentationForwarding::start(harness.actor, model->weakRef(), harness.queue, true);
  harness.actor->releaseHeldReplies();  // the first snapshot
  // Holding is switched on again before the queue runs, so that applying the snapshot sends the
  // start request but its answer stays back.
  harness.actor->holdReplies = true;
  harness.queue.drain();
  ASSERT_EQ(harness.actor->count("start"), 1);
  // Revision 6 with version 4 is newer and different, so it deserves a fetch; the count of one
  // below is due solely to the unanswered start.
  VolumeUpdateNotification changed = sameAsFirst(6);
  changed.publishedVersion = 4;
  harness.actor->notify(changed);
  harness.queue.drain();
  EXPECT_EQ(fetches(), 1) << "the actor has not answered its start yet";
  harness.actor->releaseHeldReplies();
  harness.queue.drain();
  EXPECT_EQ(fetches(), 2);
}

TEST_F(ViewerPresentationForwardingTest, CancelledBeforeTheFirstSnapshotAppliesNothingAndStartsNothing) {
  harness.actor->holdReplies = true;
  forwarding = ViewerPresentationForwarding::start(harness.actor, model->weakRef(), harness.queue, true);
  // Stops while the first snapshot is still on its way. The reply released afterwards arrives, but
  // must neither reach the model nor start the actor.
  forwarding->stop();
  harness.actor->releaseHeldReplies();
  harness.queue.drain();
  EXPECT_EQ(model->presentationIntake().lastPresentationRevision(), std::nullopt);
  EXPECT_EQ(harness.actor->count("start"), 0);
}

TEST_F(ViewerPresentationForwardingTest, FetchesOnlyForANewerNotificationThatShowsSomethingNew) {
  startForwarding();
  const int afterFirst = fetches();

  VolumeUpdateNotification equalRevision = sameAsFirst(5);
  equalRevision.statusRevision = 9;
  harness.actor->notify(equalRevision);
  harness.queue.drain();
  EXPECT_EQ(fetches(), afterFirst) << "an equal revision is ignored whatever else it says";

  // Not worth a fetch, but it still raises the last seen revision from 5 to 6. That is why the
  // next notification, again 6 but with a new version, is ignored as not newer.
  harness.actor->notify(sameAsFirst(6));
  harness.queue.drain();
  EXPECT_EQ(fetches(), afterFirst) << "nothing presented changed";

  VolumeUpdateNotification stale = sameAsFirst(6);
  stale.publishedVersion = 4;
  harness.actor->notify(stale);
  harness.queue.drain();
  EXPECT_EQ(fetches(), afterFirst) << "compared against the raised revision";

  VolumeUpdateNotification unavailable = sameAsFirst(7);
  unavailable.isAvailable = false;
  harness.actor->notify(unavailable);
  harness.queue.drain();
  EXPECT_EQ(fetches(), afterFirst + 1) << "an availability flip alone is worth a fetch";
  EXPECT_EQ(harness.actor->snapshotCursors.back(), (VolumeChangeJournalCursor{1, 4}))
      << "the journal continues after the previous snapshot's cursor";
}

TEST_F(ViewerPresentationForwardingTest, ABurstWhileAFetchRunsCostsOneMoreFetchForTheNewest) {
  startForwarding();
  const int afterFirst = fetches();
  harness.actor->holdReplies = true;
  // Revision 10 starts a fetch whose reply is held. 11 to 14 arrive meanwhile, and each takes the
  // place of the one waiting, so just 14 is left.
  for (std::uint64_t revision = 10; revision <= 14; ++revision) {
    VolumeUpdateNotification changed = sameAsFirst(revision);
    changed.publishedVersion = revision;
    harness.actor->notify(changed);
  }
  harness.queue.drain();
  EXPECT_EQ(fetches(), afterFirst + 1) << "one fetch in flight; the rest wait, the newest replacing the others";

  // Had the reply covered revision 14, it would not show that the waiting notification is still
  // looked at; with 11, 14 remains newer and costs the second fetch.
  harness.actor->snapshot.revision = 11;  // the answer is older than the newest waiting notification
  harness.actor->snapshot.publishedVersion = 11;
  harness.actor->releaseHeldReplies();
  harness.queue.drain();
  // Lets through what the second fetch may still be waiting for, so that a third fetch, if one
  // followed, would show in the count.
  harness.actor->releaseHeldReplies();
  harness.queue.drain();
  EXPECT_EQ(fetches(), afterFirst + 2);
}

TEST_F(ViewerPresentationForwardingTest, TheEndOfTheStreamEndsTheForwardingQuietly) {
  startForwarding();
  const int afterFirst = fetches();
  const auto applied = model->presentationIntake().lastPresentationRevision();
  harness.actor->shutdown(harness.queue, [] {});
  harness.queue.drain();
  // Revision 20 with a new version would cause a fetch while the stream is open, so an unchanged
  // count shows that the forwarding has ended.
  VolumeUpdateNotification changed = sameAsFirst(20);
  changed.publishedVersion = 20;
  harness.actor->notify(changed);
  harness.queue.drain();
  EXPECT_EQ(fetches(), afterFirst);
  EXPECT_EQ(model->presentationIntake().lastPresentationRevision(), applied);
}

}  // namespace
}  // namespace quorrel
