#include "platform/dispatch/RevocableClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// The clock it read goes away once revoked: under AddressSanitizer any later touch of it fails.
TEST(RevocableClock, ReadsItsClockUntilRevokedThenNeverAgain) {
  auto clock = std::make_unique<ManualClock>();
  RevocableClock revocable(*clock);
  int ran = 0;
  revocable.scheduleAfter(1s, [&] { ++ran; });
  clock->advance(2s);
  EXPECT_EQ(ran, 1);
  const Clock::TimePoint lastReading = revocable.now();
  EXPECT_EQ(lastReading, clock->now());

  revocable.scheduleAfter(1s, [&] { ++ran; });  // armed before, runs as time passes anyway
  revocable.revoke();
  revocable.scheduleAfter(1s, [&] { ++ran; });  // armed after: never runs
  clock->advance(5s);
  EXPECT_EQ(ran, 2);
  clock.reset();
  EXPECT_EQ(revocable.now(), lastReading) << "time stands at the last reading";
  EXPECT_FALSE(revocable.sleepFor(1s));
}

TEST(RevocableClock, RevokingEndsASleepAtOnce) {
  ManualClock clock;
  RevocableClock revocable(clock);
  bool reached = true;
  std::jthread sleeper([&] { reached = revocable.sleepFor(1h); });
  clock.waitForPendingTasks(1);  // the sleep's wake-up
  revocable.revoke();
  sleeper.join();
  EXPECT_FALSE(reached);
  EXPECT_EQ(clock.pendingTaskCount(), 0U) << "the sleep's wake-up was cancelled";

  RevocableClock live(clock);
  std::jthread woken([&] { reached = live.sleepFor(1s); });
  clock.waitForPendingTasks(1);
  clock.advance(1s);
  woken.join();
  EXPECT_TRUE(reached);
}

}  // namespace
}  // namespace quorrel
