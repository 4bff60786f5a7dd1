/*
 * Checks how status deliveries are paced: the first goes out at once and opens a 100 ms window,
 * and later requests inside it collapse into one flush at its end. The timer only hands on a
 * generation; the owner must then claim it with takeDueFlush, which refuses one that was already
 * taken or overtaken. Forced deliveries pass the window, and a flush is kept waiting only while a
 * sink or a subscriber could receive it.
 */
#include "core/volume/actor/VolumeStatusDelivery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

struct PacedDelivery {
  ManualClock clock;
  // Must be declared after the clock it is built with, since members are constructed in order.
  VolumeStatusDelivery delivery{clock};
  std::vector<std::uint64_t> dueFlushes;  // as the timer handed them on
  // Records the generation without taking the flush, so a test can put other calls between the
  // timer firing and the claim.
  VolumeStatusDelivery::FlushWhenDue flushWhenDue = [this](std::uint64_t generation) {
    dueFlushes.push_back(generation);
  };

  bool request(bool force, bool hasSubscribers = true) {
    return delivery.requestDelivery(force, hasSubscribers, flushWhenDue);
  }
};

TEST(VolumeStatusDeliveryTest, DeliveriesInsideTheWindowBecomeOneFlushWhenItEnds) {
  PacedDelivery paced;
  EXPECT_TRUE(paced.request(false)) << "the first delivery is made at once";
  paced.clock.advance(40ms);
  EXPECT_FALSE(paced.request(false));
  EXPECT_FALSE(paced.request(false));
  EXPECT_TRUE(paced.delivery.hasPendingFlush());
  // 40 + 59 = 99 ms keeps the flush just inside the window; the next millisecond ends it.
  paced.clock.advance(59ms);
  EXPECT_TRUE(paced.dueFlushes.empty());
  paced.clock.advance(1ms);
  ASSERT_EQ(paced.dueFlushes.size(), 1U);
  EXPECT_TRUE(paced.delivery.takeDueFlush(paced.dueFlushes[0]));
  EXPECT_FALSE(paced.delivery.takeDueFlush(paced.dueFlushes[0])) << "a flush is made once";
  EXPECT_FALSE(paced.delivery.hasPendingFlush());
  EXPECT_FALSE(paced.request(false)) << "the flush opened a new window";
}

TEST(VolumeStatusDeliveryTest, AForcedDeliveryOrACancellationMakesAFiredFlushStale) {
  PacedDelivery paced;
  ASSERT_TRUE(paced.request(false));
  EXPECT_FALSE(paced.request(false));
  paced.clock.advance(100ms);
  ASSERT_EQ(paced.dueFlushes.size(), 1U);
  // The timer has fired but its flush is unclaimed. The forced delivery already carries the newest
  // status, so claiming the old flush afterwards would only repeat it.
  EXPECT_TRUE(paced.request(true)) << "forced inside the window";
  EXPECT_FALSE(paced.delivery.takeDueFlush(paced.dueFlushes[0]));

  paced.clock.advance(10ms);
  EXPECT_FALSE(paced.request(false));
  paced.delivery.cancelPending();
  paced.clock.advance(100ms);
  EXPECT_EQ(paced.dueFlushes.size(), 1U) << "the cancelled timer never fired";
}

TEST(VolumeStatusDeliveryTest, WithoutAnAudienceNothingWaitsAndClearingTheSinkForgetsThePacing) {
  PacedDelivery paced;
  paced.delivery.setSink([](const VolumeActorScanStatus&) {}, false);
  ASSERT_TRUE(paced.request(false, false));
  EXPECT_FALSE(paced.request(false, false));
  EXPECT_TRUE(paced.delivery.hasPendingFlush()) << "the sink is an audience";

  // The second argument tells whether subscribers remain; the waiting flush is dropped only when
  // both sink and subscribers are gone.
  paced.delivery.setSink({}, true);
  EXPECT_TRUE(paced.delivery.hasPendingFlush()) << "a subscriber still listens";
  paced.delivery.setSink({}, false);
  EXPECT_FALSE(paced.delivery.hasPendingFlush());
  EXPECT_TRUE(paced.request(false, false)) << "no window is left";
  EXPECT_FALSE(paced.request(false, false));
  EXPECT_FALSE(paced.delivery.hasPendingFlush()) << "nobody to tell later";
}

}  // namespace
}  // namespace quorrel
