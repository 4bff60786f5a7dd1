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

namespace quorrel {
namespace {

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

}  // namespace
}  // namespace quorrel
