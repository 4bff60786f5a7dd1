#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/dispatch/LatestValueStream.h"
#include "platform/dispatch/LatestValueSubscription.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

TEST(LatestValueStream, KeepsOnlyTheNewestUndeliveredValueAndHandsBackTheDisplaced) {
  LatestValueStream<int> stream;
  EXPECT_EQ(stream.publish(1), std::nullopt);
  for (int value = 2; value <= 5; ++value) {
    EXPECT_THAT(stream.publish(value), Optional(value - 1));
  }
  EXPECT_EQ(stream.displacedCount(), 4U);
  EXPECT_THAT(stream.next(), Optional(5));
  EXPECT_EQ(stream.publish(6), std::nullopt);  // the reader took the last one
  EXPECT_EQ(stream.displacedCount(), 4U);
}

TEST(LatestValueStream, FinishStillDeliversTheValueNotYetTaken) {
  LatestValueStream<int> stream;
  stream.publish(1);
  stream.finish();
  EXPECT_EQ(stream.publish(2), std::nullopt);  // ignored after the end
  EXPECT_THAT(stream.next(), Optional(1));
  EXPECT_EQ(stream.next(), std::nullopt);
}

TEST(LatestValueStream, CancelDropsTheValueAndRefusesLaterOnes) {
  LatestValueStream<int> stream;
  stream.publish(1);
  stream.cancel();
  EXPECT_EQ(stream.next(), std::nullopt);
  stream.publish(2);
  EXPECT_EQ(stream.next(), std::nullopt);
  EXPECT_EQ(stream.displacedCount(), 0U);
}

TEST(LatestValueStream, NextWaitsForAValueOrAStopRequest) {
  LatestValueStream<int> stream;
  std::optional<int> received;
  std::jthread reader([&] { received = stream.next(); });
  stream.publish(7);
  reader.join();
  EXPECT_THAT(received, Optional(7));

  {
    std::jthread stoppedReader([&](std::stop_token stop) { received = stream.next(stop); });
  }  // the jthread requests stop, then joins
  EXPECT_EQ(received, std::nullopt);
}

TEST(LatestValueStream, TheTerminationHandlerRunsOnceWhicheverSideEndsFirst) {
  for (bool producerEnds : {true, false}) {
    LatestValueStream<int> stream;
    int runs = 0;
    stream.onTermination([&] { ++runs; });
    if (producerEnds) {
      stream.finish();
    } else {
      stream.cancel();
    }
    EXPECT_EQ(runs, 1);
    stream.finish();
    stream.cancel();
    EXPECT_EQ(runs, 1);

    // Installed after the end, it runs at once.
    int lateRuns = 0;
    stream.onTermination([&] { ++lateRuns; });
    EXPECT_EQ(lateRuns, 1);
  }
}

TEST(LatestValueSubscription, EndsTheStreamWhenTheReaderLeavesCancelsOrIsStopped) {
  auto stream = std::make_shared<LatestValueStream<int>>();
  int runs = 0;
  stream->onTermination([&] { ++runs; });
  {
    LatestValueSubscription<int> subscription(stream);
    LatestValueSubscription<int> moved = std::move(subscription);  // the moved-from end ends nothing
    stream->publish(3);
    EXPECT_THAT(moved.next(), Optional(3));
    EXPECT_EQ(runs, 0);
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(stream->publish(4), std::nullopt);

  auto waited = std::make_shared<LatestValueStream<int>>();
  std::atomic<bool> ended = false;
  waited->onTermination([&] { ended = true; });
  LatestValueSubscription<int> subscription(waited);
  {
    std::jthread reader([&](std::stop_token stop) { EXPECT_EQ(subscription.next(stop), std::nullopt); });
  }
  EXPECT_TRUE(ended);
}

// Readers that leave on their own threads while the producer keeps publishing: each handler runs
// once, on whichever thread ended the stream.
TEST(LatestValueSubscription, ReadersLeavingOnOtherThreadsNeverHoldUpTheProducer) {
  constexpr int kReaders = 8;
  std::vector<std::shared_ptr<LatestValueStream<int>>> streams;
  std::atomic<int> terminations = 0;
  std::vector<LatestValueSubscription<int>> subscriptions;
  for (int index = 0; index < kReaders; ++index) {
    streams.push_back(std::make_shared<LatestValueStream<int>>());
    streams.back()->onTermination([&] { terminations.fetch_add(1); });
    subscriptions.emplace_back(streams.back());
  }
  std::jthread producer([&](std::stop_token stop) {
    for (int value = 0; !stop.stop_requested(); ++value) {
      for (auto& stream : streams) {
        stream->publish(value);
      }
    }
  });
  {
    std::vector<std::jthread> readers;
    for (auto& subscription : subscriptions) {
      readers.emplace_back([&subscription] {
        for (int read = 0; read < 10; ++read) {
          subscription.next();
        }
        subscription.cancel();
      });
    }
  }
  producer.request_stop();
  producer.join();
  EXPECT_EQ(terminations.load(), kReaders);
  for (auto& stream : streams) {
    stream->finish();
  }
  EXPECT_EQ(terminations.load(), kReaders);
}

// A slow executor holds one wake-up however often the producer publishes, and that wake-up
// hands over the value newest when it runs, not the one that caused it.
TEST(LatestValueStream, APostedReceiveKeepsOneWakeUpAndTakesTheNewestValue) {
  auto stream = std::make_shared<LatestValueStream<int>>();
  MainQueue executor;
  std::vector<std::optional<int>> received;
  const auto handler = [&](std::optional<int> value) { received.push_back(value); };

  stream->nextAsync(executor, handler);
  for (int value = 1; value <= 100; ++value) {
    stream->publish(value);
  }
  EXPECT_EQ(executor.drain(), 1U);
  EXPECT_THAT(received, ElementsAre(Optional(100)));

  stream->publish(101);  // a value waits: the wake-up is posted at once
  stream->nextAsync(executor, handler);
  stream->publish(102);
  EXPECT_EQ(executor.drain(), 1U);

  stream->nextAsync(executor, handler);
  stream->publish(103);
  EXPECT_THAT(stream->tryNext(), Optional(103));  // taken before the wake-up ran: it waits on
  EXPECT_EQ(executor.drain(), 1U);
  stream->finish();
  EXPECT_EQ(executor.drain(), 1U);
  EXPECT_THAT(received, ElementsAre(Optional(100), Optional(102), std::nullopt));
}

// A reader that follows the stream from its handler, as a view does from the main queue, costs no
// thread, and stopping it from another thread ends the stream and tells the reader once.
TEST(LatestValueSubscription, AReaderFollowingThroughPostedReceivesEndsWhenItCancels) {
  auto stream = std::make_shared<LatestValueStream<int>>();
  bool terminated = false;
  stream->onTermination([&] { terminated = true; });
  MainQueue executor;
  std::vector<std::optional<int>> received;
  struct Follower {
    LatestValueSubscription<int> subscription;
    std::vector<std::optional<int>>& received;
    MainQueue& executor;
    static void read(const std::shared_ptr<Follower>& self) {
      self->subscription.nextAsync(self->executor, [self](std::optional<int> value) {
        self->received.push_back(value);
        if (value) {
          read(self);
        }
      });
    }
  };
  auto follower = std::make_shared<Follower>(LatestValueSubscription<int>(stream), received, executor);
  Follower::read(follower);
  std::weak_ptr<Follower> watched = follower;
  follower.reset();  // only the pending receive holds it now

  stream->publish(1);
  executor.drain();
  stream->publish(2);
  stream->publish(3);
  executor.drain();
  std::jthread([&] { stream->cancel(); }).join();
  executor.drain();
  EXPECT_THAT(received, ElementsAre(Optional(1), Optional(3), std::nullopt));
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(watched.expired());  // the reader went with its last receive
}

}  // namespace
}  // namespace quorrel
