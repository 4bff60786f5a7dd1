#include "platform/dispatch/LatestValueStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <thread>

namespace quorrel {
namespace {

using ::testing::Optional;

TEST(LatestValueStream, KeepsOnlyTheNewestUndeliveredValueAndCountsTheDisplaced) {
  LatestValueStream<int> stream;
  EXPECT_FALSE(stream.publish(1));
  for (int value = 2; value <= 5; ++value) {
    EXPECT_TRUE(stream.publish(value));
  }
  EXPECT_EQ(stream.displacedCount(), 4U);
  EXPECT_THAT(stream.next(), Optional(5));
  EXPECT_FALSE(stream.publish(6));  // the reader took the last one
  EXPECT_EQ(stream.displacedCount(), 4U);
}

TEST(LatestValueStream, FinishStillDeliversTheValueNotYetTaken) {
  LatestValueStream<int> stream;
  stream.publish(1);
  stream.finish();
  EXPECT_FALSE(stream.publish(2));  // ignored after the end
  EXPECT_THAT(stream.next(), Optional(1));
  EXPECT_EQ(stream.next(), std::nullopt);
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

}  // namespace
}  // namespace quorrel
