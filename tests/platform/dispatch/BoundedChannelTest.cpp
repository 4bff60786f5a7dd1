/*
 * Exercises a bounded queue between a producer and a consumer: values go in through send, which
 * waits at capacity, and come out in order through receive or receiveAsync. Most tests start a
 * thread that blocks, wait until the channel reports it as waiting, then release it by a receive,
 * finish, cancel or stop request. Results written by that thread are read only after it is joined.
 * Finish lets queued values drain, cancel drops them, and a stop request ends one call and leaves
 * the channel open.
 */
#include "platform/dispatch/BoundedChannel.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Semaphore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorrel {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;
using Channel = BoundedChannel<int>;
using Levels = Channel::Levels;

// A channel whose observer records every report and signals when a producer starts to wait.
// Read `levels` only while no other thread can use the channel.
struct ObservedChannel {
  // The observer holds this, so the object must stay where it was built for as long as its channel
  // is in use.
  explicit ObservedChannel(std::size_t capacity)
      : channel(std::make_shared<Channel>(capacity, [this](const Levels& reported) {
          // Recorded before the signal, so a test woken by senderWaiting finds the report that
          // woke it already in the list.
          levels.push_back(reported);
          if (reported.senderStartedWaiting) {
            senderWaiting.signal();
          }
        })) {}

  // Members are built in this order and destroyed in reverse, so the list and the semaphore
  // outlive this object's hold on the channel whose observer uses them.
  std::vector<Levels> levels;
  Semaphore senderWaiting;
  std::shared_ptr<Channel> channel;
};

TEST(BoundedChannel, AProducerWaitsAtCapacityUntilTheConsumerTakesAValue) {
  ObservedChannel observed(2);
  Channel& channel = *observed.channel;
  EXPECT_TRUE(channel.send(1));
  EXPECT_TRUE(channel.send(2));
  bool thirdTaken = false;
  std::jthread producer([&] { thirdTaken = channel.send(3); });
  // Without this wait the receive below could free a place before the third send starts; that send
  // would then never wait and the list of reports would differ.
  observed.senderWaiting.wait();

  EXPECT_THAT(channel.receive(), Optional(1));
  producer.join();
  EXPECT_TRUE(thirdTaken);
  EXPECT_EQ(channel.size(), 2U);  // the waiting value was let in at once
  EXPECT_THAT(channel.receive(), Optional(2));
  EXPECT_THAT(channel.receive(), Optional(3));
  // Each entry gives queued values, waiting senders and whether a sender just began to wait. The
  // third send finds 2 queued and gives {2, 1, true}; taking 1 lets 3 in within the same step, so
  // one report {2, 0, false} covers both and no {1, 1, false} appears.
  EXPECT_THAT(observed.levels, ElementsAre(Levels{1, 0, false}, Levels{2, 0, false},
                                           Levels{2, 1, true}, Levels{2, 0, false},
                                           Levels{1, 0, false}, Levels{0, 0, false}));
}

TEST(BoundedChannel, TheSenderWaitHookRunsOutsideTheLockAndMayUseTheChannel) {
  std::shared_ptr<Channel> channel;
  std::vector<int> takenByHook;
  // The hook captures the pointer by reference because it is still null here; it is assigned
  // before the first send that can run the hook.
  channel = std::make_shared<Channel>(1, Channel::Observer{}, [&] {
    takenByHook.push_back(*channel->receive());  // frees the room the waiting producer needs
  });
  EXPECT_TRUE(channel->send(1));
  // There is no second thread: the channel is full with 1, the hook takes it on this same thread,
  // and send must then notice the free place or the test would hang.
  EXPECT_TRUE(channel->send(2));
  EXPECT_THAT(takenByHook, ElementsAre(1));
  EXPECT_THAT(channel->receive(), Optional(2));
}

TEST(BoundedChannel, ReportsAWaitingReceiverOfEitherKind) {
  Channel channel(1);
  EXPECT_FALSE(channel.hasWaitingReceiver());
  std::jthread consumer([&] { EXPECT_THAT(channel.receive(), Optional(7)); });
  // This channel has no observer to signal the test, so it polls until the consumer is really
  // blocked.
  while (!channel.hasWaitingReceiver()) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(channel.send(7));
  consumer.join();
  EXPECT_FALSE(channel.hasWaitingReceiver());

  MainQueue queue;
  channel.receiveAsync(queue, [](std::optional<int>) {});
  EXPECT_TRUE(channel.hasWaitingReceiver());
  channel.finish();
  EXPECT_FALSE(channel.hasWaitingReceiver());
  // Runs the handler that finish passed to the queue with an empty value.
  queue.drain();
}

TEST(BoundedChannel, CapacityZeroHoldsOneValue) {
  Channel channel(0);
  EXPECT_TRUE(channel.send(1));
  std::stop_source stopped;
  stopped.request_stop();
  // With the stop already requested, a send that finds no room returns false at once instead of
  // blocking the test. True here would mean that a second value fitted.
  EXPECT_FALSE(channel.send(2, stopped.get_token()));  // it would have had to wait
  EXPECT_EQ(channel.size(), 1U);
}

TEST(BoundedChannel, FinishRefusesWaitingAndLaterSendsButLetsTheConsumerDrain) {
  ObservedChannel observed(3);
  Channel& channel = *observed.channel;
  for (int value : {1, 2, 3}) {
    ASSERT_TRUE(channel.send(value));
  }
  // Starts as true, so the false checked later can only have come from send.
  bool waitingSendTaken = true;
  std::jthread producer([&] { waitingSendTaken = channel.send(4); });
  // Makes sure 4 is refused as a waiting send; otherwise finish could come first and this would
  // repeat the later send of 5.
  observed.senderWaiting.wait();

  channel.finish();
  producer.join();
  EXPECT_FALSE(waitingSendTaken);
  EXPECT_FALSE(channel.send(5));
  EXPECT_THAT(channel.receive(), Optional(1));
  EXPECT_THAT(channel.receive(), Optional(2));
  EXPECT_THAT(channel.receive(), Optional(3));
  // The empty result marks the end only after the three queued values are out, and a finished
  // channel still does not count as cancelled.
  EXPECT_EQ(channel.receive(), std::nullopt);
  EXPECT_FALSE(channel.isCancelled());
}

TEST(BoundedChannel, ConsumerCancelsWhileTheProducerIsBlocked) {
  ObservedChannel observed(1);
  auto channel = observed.channel;
  ASSERT_TRUE(channel->send(1));
  bool taken = true;
  std::jthread producer([channel, &taken] { taken = channel->send(2); });
  observed.senderWaiting.wait();

  channel->cancel();
  producer.join();
  EXPECT_FALSE(taken);
  EXPECT_TRUE(channel->isCancelled());
  // Unlike finish, cancel discards the queued 1 as well as refusing the waiting 2.
  EXPECT_EQ(channel->size(), 0U);
  EXPECT_EQ(channel->receive(), std::nullopt);
  EXPECT_FALSE(channel->send(3));

  const std::size_t reports = observed.levels.size();
  channel->cancel();  // nothing left to drop or wake: not reported again
  EXPECT_EQ(observed.levels.size(), reports);
  EXPECT_EQ(observed.levels.back(), (Levels{0, 0, false}));
}

TEST(BoundedChannel, ProducerCancelsWhileTheConsumerIsBlocked) {
  auto channel = std::make_shared<Channel>(4);
  std::optional<int> received = 0;
  std::jthread consumer([channel, &received] { received = channel->receive(); });
  // Nothing orders this against the receive: whether cancel comes before or after the consumer
  // blocks, the result must be empty.
  channel->cancel();
  consumer.join();
  EXPECT_EQ(received, std::nullopt);
}

TEST(BoundedChannel, AStopRequestEndsABlockedSendOrReceive) {
  ObservedChannel observed(1);
  Channel& channel = *observed.channel;
  std::optional<int> received = 0;
  {
    std::jthread consumer([&](std::stop_token stop) { received = channel.receive(stop); });
  }  // the jthread requests stop, then joins
  EXPECT_EQ(received, std::nullopt);

  ASSERT_TRUE(channel.send(1));
  bool taken = true;
  // A separate source lets the test stop this one send at a chosen moment, after it is known to
  // wait.
  std::stop_source stop;
  std::jthread producer([&] { taken = channel.send(2, stop.get_token()); });
  observed.senderWaiting.wait();
  stop.request_stop();
  producer.join();
  EXPECT_FALSE(taken);
  EXPECT_EQ(observed.levels.back(), (Levels{1, 0, false}));  // no longer counted as waiting
  EXPECT_THAT(channel.receive(), Optional(1));
  EXPECT_TRUE(channel.send(3));  // the channel itself stays open
}

TEST(BoundedChannel, ReceiveAsyncDeliversOnTheExecutorWithoutBlocking) {
  ObservedChannel observed(2);
  Channel& channel = *observed.channel;
  MainQueue executor;
  std::vector<std::optional<int>> delivered;
  // Stores into a local list without a lock, which works because the handler runs only inside
  // drain on this thread.
  const auto handler = [&](std::optional<int> value) { delivered.push_back(value); };

  ASSERT_TRUE(channel.send(1));
  channel.receiveAsync(executor, handler);  // a value is queued
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(executor.drain(), 1U);

  channel.receiveAsync(executor, handler);  // waits for the next send
  // The receiver is already waiting when 2 is sent, so the value never enters the queue and the
  // count of reports must stand still.
  const std::size_t reports = observed.levels.size();
  EXPECT_TRUE(channel.send(2));
  EXPECT_EQ(observed.levels.size(), reports);  // handed straight over: no level changed
  executor.drain();

  channel.receiveAsync(executor, handler);
  // A receive still waiting at the end is answered with an empty value rather than dropped.
  channel.finish();
  executor.drain();
  EXPECT_THAT(delivered, ElementsAre(Optional(1), Optional(2), std::nullopt));
}

}  // namespace
}  // namespace quorrel
