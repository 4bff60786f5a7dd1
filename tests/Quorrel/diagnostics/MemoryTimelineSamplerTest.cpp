/*
 * Drives the sampler through two clocks: the manual one fires its timer, and the wall clock stamps
 * the observations. Timed readings wait in a buffer until they are collected, with one delivery
 * request per waiting batch, while boundary readings go straight to their callback. Because the
 * work runs on the sampler's queue, the fixture waits for that queue before a test looks at counts
 * or answers.
 */
#include "Quorrel/diagnostics/MemoryTimelineSampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// A sampler on a manual clock with a wall clock the test sets and a reader that counts. The
// queue's work is awaited through timerState(), which runs on the queue after everything posted.
struct SamplerFixture : ::testing::Test {
  ManualClock clock;
  // Guards the wall clock, which the test sets while the sampler's callback may read it on the
  // queue.
  std::mutex mutex;
  Timestamp wallClock = Timestamp{} + 1000s;
  std::atomic<std::uint64_t> readings = 0;
  std::atomic<bool> readerFails = false;
  std::atomic<int> deliveryRequests = 0;
  // Declared after the members its callbacks use, so those already exist when the sampler is made.
  std::shared_ptr<MemoryTimelineSampler> sampler = MemoryTimelineSampler::make(
      clock,
      [this] {
        const std::lock_guard lock(mutex);
        return wallClock;
      },
      [this]() -> std::optional<MemoryTimelineMemoryReading> {
        const std::uint64_t count = ++readings;
        if (readerFails) {
          return std::nullopt;
        }
        return MemoryTimelineMemoryReading{count, 1000};
      },
      [this] { ++deliveryRequests; });

  void setWallClock(Timestamp at) {
    const std::lock_guard lock(mutex);
    wallClock = at;
  }
  // Advances both clocks and lets the sampler's queue finish what that started.
  void advance(Clock::Duration by) {
    // The wall clock moves first, so a timer fired by the next line stamps its reading with the
    // new time.
    setWallClock(wallClock + by);
    clock.advance(by);
    sampler->timerState();
  }
  std::optional<MemoryTimelineSamplerObservation> boundary() {
    // The outer optional tells whether the callback ran at all, the inner one whether it brought
    // an observation. A refused reading is thus told apart from a missing reply.
    std::optional<std::optional<MemoryTimelineSamplerObservation>> answer;
    sampler->readBoundaryObservation([&](std::optional<MemoryTimelineSamplerObservation> observation) {
      answer = std::move(observation);
    });
    sampler->timerState();
    EXPECT_TRUE(answer.has_value()) << "the boundary reading replies every time";
    return answer.value_or(std::nullopt);
  }
};

TEST(MemoryTimelineSamplerPeriodTest, RoundsToWholeMillisecondsOfAtLeastOne) {
  // 0.0015 s is 1.5 ms and rounds to 2 ms, 0.0014 s rounds to 1 ms. Zero, negative and NaN input
  // end at the 1 ms floor; huge and infinite input end at 24 h.
  const std::vector<std::pair<double, Clock::Duration>> cases{
      {2, 2000ms},   {6, 6000ms},   {0.0015, 2ms}, {0.0014, 1ms},   {0.001, 1ms},
      {0, 1ms},      {-3, 1ms},     {std::nan(""), 1ms},            {1e300, 24h},
      {std::numeric_limits<double>::infinity(), 24h},
  };
  for (const auto& [seconds, period] : cases) {
    EXPECT_EQ(MemoryTimelineSampler::timerPeriod(seconds), period) << seconds;
  }
}

TEST_F(SamplerFixture, TheSamePeriodKeepsTheRunningTimerAndAnotherStartsOneAfresh) {
  sampler->configure(2);
  EXPECT_EQ(sampler->timerState().generation, 1U);
  advance(1500ms);
  sampler->configure(2.0004);  // the same whole milliseconds
  EXPECT_EQ(sampler->timerState().generation, 1U);
  // 1500 ms + 500 ms completes the first 2 s period. Had the second configure restarted the timer,
  // nothing would be read before 3.5 s.
  advance(500ms);
  EXPECT_EQ(readings, 1U) << "the timer kept its phase";

  sampler->configure(6);
  EXPECT_EQ(sampler->timerState().generation, 2U);
  EXPECT_EQ(sampler->timerState().period, 6000ms);
  advance(5999ms);
  EXPECT_EQ(readings, 1U) << "a new period counts from the change";
  advance(1ms);
  EXPECT_EQ(readings, 2U);
  advance(6s);
  advance(6s);
  EXPECT_EQ(readings, 4U);
}

TEST_F(SamplerFixture, ReadingsWaitInOneBatchOfAtMost256) {
  sampler->configure(0.001);
  advance(1ms);
  advance(1ms);
  EXPECT_EQ(deliveryRequests, 1) << "one request for the readings before collection";
  EXPECT_EQ(sampler->takePendingObservations().size(), 2U);
  // This reading at +3 ms is left waiting on purpose: with the 256 failed ones at +4 to +259 ms it
  // makes 257, one more than the buffer holds.
  advance(1ms);
  EXPECT_EQ(deliveryRequests, 2) << "a reading after collection asks again";

  readerFails = true;
  for (int tick = 0; tick < 256; ++tick) {
    advance(1ms);
  }
  const std::vector<MemoryTimelineSamplerObservation> batch = sampler->takePendingObservations();
  ASSERT_EQ(batch.size(), 256U);
  EXPECT_EQ(batch.front().recordedAt, Timestamp{} + 1000s + 4ms) << "the 257th waiting evicted the oldest";
  EXPECT_EQ(batch.back().recordedAt, Timestamp{} + 1000s + 259ms);
  EXPECT_FALSE(batch.back().reading) << "a failed measurement still gives an observation";
}

TEST_F(SamplerFixture, ABoundaryReadingSoonAfterAnyReadingAddsNothing) {
  ASSERT_TRUE(boundary()) << "the first reading of a sampler";
  sampler->configure(2);
  advance(2s);
  ASSERT_EQ(readings, 2U);
  // Moves the wall clock alone, so no timer fires and the spacing of boundary readings is seen to
  // follow wall time.
  setWallClock(wallClock + 200ms);
  EXPECT_FALSE(boundary()) << "0.2 s after the timed reading";
  setWallClock(wallClock + 100ms);
  const std::optional<MemoryTimelineSamplerObservation> later = boundary();
  ASSERT_TRUE(later) << "0.3 s after it";
  EXPECT_EQ(later->recordedAt, Timestamp{} + 1002s + 300ms);
  setWallClock(wallClock + 300ms);
  readerFails = true;
  const std::optional<MemoryTimelineSamplerObservation> failed = boundary();
  ASSERT_TRUE(failed) << "0.3 s after the last boundary reading";
  EXPECT_FALSE(failed->reading);
  // The one waiting observation is the timed reading at +2 s.
  EXPECT_EQ(sampler->takePendingObservations().size(), 1U) << "boundary readings never wait in the buffer";
}

TEST_F(SamplerFixture, AStoppedSamplerReadsNothingMoreAndDropsWhatWaited) {
  sampler->configure(1);
  // Leaves one reading uncollected, so the stop has something to drop.
  advance(1s);
  sampler->stop();
  EXPECT_EQ(sampler->timerState().period, 0ns);
  EXPECT_TRUE(sampler->takePendingObservations().empty());
  advance(10s);
  EXPECT_EQ(readings, 1U);
  EXPECT_EQ(deliveryRequests, 1);
}

}  // namespace
}  // namespace quorrel
