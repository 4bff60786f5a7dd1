/*
 * Checks who is called for a posted notification, on which thread, and what removal guarantees. An
 * observer lives as long as its token: without a queue it runs inside post, and with one it runs
 * when that queue is drained. Dropping the token ends delivery, and the later tests pin down the
 * hard moments for this: inside the handler itself, during a handler on another thread, in the
 * middle of a post, and after the centre is gone.
 */
#include "platform/notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

TEST(NotificationCenter, CallsTheObserversOfANameOnThePostingThreadWithTypedUserInfo) {
  NotificationCenter center;
  std::vector<Notification> received;
  auto token = center.addObserver("changed", [&](const Notification& notification) {
    EXPECT_EQ(notification.value<std::string>("rate"), "slow");
    // The same key is asked for twice, so only the requested type differs; a mismatch gives no
    // value instead of a conversion.
    EXPECT_EQ(notification.value<bool>("rate"), std::nullopt) << "a value of another type is absent";
    received.push_back(notification);
  });
  auto other = center.addObserver("other", [](const Notification&) { ADD_FAILURE() << "wrong name"; });
  center.post("changed", {{"rate", std::string("slow")}});
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].name, "changed");
}

TEST(NotificationCenter, DeliversThroughAQueueInPostingOrder) {
  NotificationCenter center;
  MainQueue main;
  std::vector<std::int64_t> received;
  auto token = center.addObserver("tick", main, [&](const Notification& n) { received.push_back(*n.value<std::int64_t>("n")); });
  center.post("tick", {{"n", std::int64_t{1}}});
  center.post("tick", {{"n", std::int64_t{2}}});
  EXPECT_TRUE(received.empty()) << "nothing runs before the queue is drained";
  main.drain();
  EXPECT_EQ(received, (std::vector<std::int64_t>{1, 2}));
}

TEST(NotificationCenter, DroppingTheTokenStopsDeliveryEvenOfQueuedNotifications) {
  NotificationCenter center;
  MainQueue main;
  int syncCalls = 0;
  int queuedCalls = 0;
  auto sync = center.addObserver("n", [&](const Notification&) { ++syncCalls; });
  auto queued = center.addObserver("n", main, [&](const Notification&) { ++queuedCalls; });
  // This post runs the direct observer at once and leaves the other's call waiting in the queue.
  // The second post finds no observers, so the final counts are 1 and 0.
  center.post("n");
  sync.reset();
  queued.reset();
  center.post("n");
  main.drain();
  EXPECT_EQ(syncCalls, 1);
  EXPECT_EQ(queuedCalls, 0) << "a notification still queued when the token went is not delivered";
}

TEST(NotificationCenter, AHandlerMayRemoveItsOwnObserver) {
  NotificationCenter center;
  int calls = 0;
  // The token is declared before the observer exists so that the handler can capture it by
  // reference; it is filled before the first post.
  NotificationObserverToken token;
  token = center.addObserver("n", [&](const Notification&) {
    ++calls;
    // Here removal runs on the thread that is inside the handler. It must not wait for that
    // handler to end, or it would wait for itself.
    token.reset();
  });
  center.post("n");
  center.post("n");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, RemovalWaitsForAHandlerRunningOnAnotherThread) {
  NotificationCenter center;
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<int> calls = 0;
  std::atomic<bool> finished = false;
  auto token = center.addObserver("n", [&](const Notification&) {
    // Only the first call goes past this point: a promise can be set only once, and its future can
    // be taken only once.
    if (calls++ > 0) {
      return;  // a probe of the releaser's, below
    }
    entered.set_value();
    release.get_future().wait();
    finished = true;
  });
  std::jthread poster([&] { center.post("n"); });
  // Makes sure the handler is already running when the token is dropped; otherwise removal might
  // have nothing to wait for.
  entered.get_future().wait();
  // Releases the handler once removal has begun: a post then reaches no observer, and removal
  // has only its wait for the running handler left.
  std::jthread releaser([&] {
    // The first post leaves calls at 1. As long as a probe raises it, say from 1 to 2, the
    // observer is still registered and the loop goes on. An unchanged count shows that removal has
    // begun.
    int before = 0;
    do {
      before = calls;
      center.post("n");
    } while (calls != before);
    release.set_value();
  });
  token.reset();
  // The handler sets this flag as its last step, so a true value right after reset() shows that
  // removal waited.
  EXPECT_TRUE(finished) << "removal returned while the handler was still running";
}

// A post already under way must not reach a queue whose observer was removed: its owner may free
// the queue as soon as removal returns. Here an earlier observer of the same post does both.
TEST(NotificationCenter, APostUnderWayLeavesAloneTheQueueOfAnObserverRemovedMeanwhile) {
  NotificationCenter center;
  auto queue = std::make_unique<MainQueue>();
  int queuedCalls = 0;
  NotificationObserverToken queued;
  auto closer = center.addObserver("n", [&](const Notification&) {
    // The token has to go before the queue, because the queue may be freed only after its observer
    // is removed.
    queued.reset();
    queue.reset();
  });
  // Registered second, so that the same post reaches the closer first and comes to this observer
  // when its queue no longer exists.
  queued = center.addObserver("n", *queue, [&](const Notification&) { ++queuedCalls; });
  center.post("n");
  EXPECT_EQ(queue, nullptr);
  EXPECT_EQ(queuedCalls, 0);
}

TEST(NotificationCenter, TokensMayOutliveTheirCentre) {
  NotificationObserverToken token;
  {
    NotificationCenter center;
    // The centre is destroyed at the end of this block, so the reset below has to cope with having
    // nothing to unregister from.
    token = center.addObserver("n", [](const Notification&) {});
  }
  token.reset();
}

}  // namespace
}  // namespace quorrel
