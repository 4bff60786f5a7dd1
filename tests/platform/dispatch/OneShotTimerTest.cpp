/*
 * Drives OneShotTimer with a ManualClock, so time moves only when a test calls advance and no test
 * sleeps for real. The fixture tests count firings through a shared counter. The later tests build
 * their own timer, whose handler re-arms it, blocks on a latch or destroys it.
 */
#include "platform/dispatch/OneShotTimer.h"

#include "platform/dispatch/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>

namespace quorrel {
namespace {

using namespace std::chrono_literals;

struct OneShotTimerTest : ::testing::Test {
  ManualClock clock;
  // Read once, before any advance, so deadlines in the tests are offsets from a fixed point.
  Clock::TimePoint start = clock.now();
  int fired = 0;
  // Declared last, so it is destroyed first, while the clock and the counter its handler uses
  // still exist.
  OneShotTimer timer{clock, [this] { ++fired; }};
};

TEST_F(OneShotTimerTest, FiresOnceAtItsDeadline) {
  timer.scheduleAt(start + 10s);
  clock.advance(9s);
  EXPECT_EQ(fired, 0);
  clock.advance(1s);
  EXPECT_EQ(fired, 1);
  clock.advance(1h);
  EXPECT_EQ(fired, 1);
}

TEST_F(OneShotTimerTest, ArmingAgainReplacesThePendingFiring) {
  timer.scheduleAt(start + 10s);
  timer.scheduleAt(start + 20s);
  EXPECT_EQ(clock.pendingTaskCount(), 1U);
  clock.advance(15s);
  EXPECT_EQ(fired, 0);
  clock.advance(5s);
  EXPECT_EQ(fired, 1);

  timer.scheduleAt(clock.now() + 30s);
  // Replacing works towards an earlier time too: the hour that follows covers both deadlines, yet
  // the count rises only from 1 to 2.
  timer.scheduleAt(clock.now() + 5s);  // earlier
  clock.advance(1h);
  EXPECT_EQ(fired, 2);
}

TEST_F(OneShotTimerTest, AParkedTimerNeverFiresUntilArmedAgain) {
  timer.scheduleAt(start + 10s);
  timer.park();
  EXPECT_EQ(clock.pendingTaskCount(), 0U);
  clock.advance(1h);
  EXPECT_EQ(fired, 0);

  timer.scheduleAt(clock.now() + 1s);
  clock.advance(1s);
  EXPECT_EQ(fired, 1);
}

// The deadline-watch pattern: progress pushes a deadline out without touching the timer, and the
// handler re-arms itself when it fires before that deadline.
TEST(OneShotTimer, TheHandlerCanRearmTheTimer) {
  ManualClock clock;
  Clock::TimePoint deadline = clock.now() + 10s;
  int expired = 0;
  std::unique_ptr<OneShotTimer> timer;
  timer = std::make_unique<OneShotTimer>(clock, [&] {
    if (clock.now() < deadline) {
      timer->scheduleAt(deadline);
    } else {
      ++expired;
    }
  });
  timer->scheduleAt(deadline);

  clock.advance(5s);
  deadline = clock.now() + 10s;  // a heartbeat
  // At 10s the timer fires, but the deadline is now 15s, so the handler re-arms instead of
  // counting. The next 5s reach it.
  clock.advance(5s);
  EXPECT_EQ(expired, 0);
  clock.advance(5s);
  EXPECT_EQ(expired, 1);
}

TEST(OneShotTimer, DestructionWaitsForAHandlerRunningOnAnotherThread) {
  ManualClock clock;
  std::latch entered(1);
  std::latch release(1);
  std::atomic<bool> handlerFinished{false};
  auto timer = std::make_unique<OneShotTimer>(clock, [&] {
    entered.count_down();
    release.wait();
    handlerFinished = true;
  });
  timer->scheduleAt(clock.now());
  // The task is already due, so advancing by nothing runs the handler on this thread.
  std::jthread timerThread([&] { clock.advance(0s); });
  entered.wait();

  timer->scheduleAt(clock.now() + 1s);  // arming never waits for the running handler
  bool finishedWhenDestroyed = false;
  std::jthread destroyer([&] {
    timer.reset();
    finishedWhenDestroyed = handlerFinished;
  });
  // The handler must be let go before the join, since the destroyer waits for it.
  release.count_down();
  destroyer.join();
  EXPECT_TRUE(finishedWhenDestroyed);
}

TEST(OneShotTimer, TheHandlerMayDestroyItsTimer) {
  ManualClock clock;
  std::unique_ptr<OneShotTimer> timer;
  timer = std::make_unique<OneShotTimer>(clock, [&] { timer.reset(); });
  timer->scheduleAt(clock.now() + 1s);
  clock.advance(1s);
  EXPECT_EQ(timer, nullptr);
}

}  // namespace
}  // namespace quorrel
