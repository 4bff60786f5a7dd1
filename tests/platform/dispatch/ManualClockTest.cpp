/*
 * Checks a clock that moves only when a test advances it, running due tasks on the advancing
 * thread and waking threads that sleep on it. Before moving time for another thread, a test waits
 * until that thread has gone to sleep or scheduled its task; otherwise the deadline would be
 * counted from the later time. AdvanceUntilIdle jumps from deadline to deadline until none is left
 * or its horizon is reached.
 */
#include "platform/dispatch/ManualClock.h"

#include "platform/dispatch/Semaphore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::Pair;

TEST(ManualClock, AdvanceRunsDueTasksInDeadlineOrderAtTheirOwnTime) {
  ManualClock clock;
  const Clock::TimePoint start = clock.now();
  std::vector<std::pair<std::string, Clock::Duration>> ran;
  auto record = [&](std::string name) {
    // Notes the clock's time during the run, which shows whether the task saw its own deadline or
    // the end of the advance.
    return [&, name = std::move(name)] { ran.emplace_back(name, clock.now() - start); };
  };
  clock.scheduleAfter(30s, record("c"));
  clock.scheduleAfter(10s, [&] {
    ran.emplace_back("a", clock.now() - start);
    clock.scheduleAfter(5s, record("due during the same advance"));
    clock.scheduleAfter(100s, record("not due yet"));
  });
  clock.scheduleAfter(10s, record("b (same deadline as a, scheduled later)"));
  clock.scheduleAfter(50s, record("e"));
  // The deadline lies before the start, yet the task runs at 0s: time never goes backwards to meet
  // it.
  clock.schedule(start - 1s, record("already due"));

  clock.advance(40s);

  EXPECT_THAT(ran, ElementsAre(Pair("already due", 0s), Pair("a", 10s),
                               Pair("b (same deadline as a, scheduled later)", 10s),
                               Pair("due during the same advance", 15s), Pair("c", 30s)));
  EXPECT_EQ(clock.now() - start, 40s);
  // Still pending are e at 50s and the task scheduled at 10s for 100s later, due at 110s.
  EXPECT_EQ(clock.pendingTaskCount(), 2U);

  ran.clear();
  clock.advance(10s);
  EXPECT_THAT(ran, ElementsAre(Pair("e", 50s)));
}

TEST(ManualClock, SleepersWakeWhenTimeReachesTheirDeadline) {
  ManualClock clock;
  Semaphore woke;
  bool reached = false;
  std::jthread sleeper([&] {
    reached = clock.sleepFor(10s);
    woke.signal();
  });
  clock.waitForSleepers(1);

  clock.advance(9s);
  // Only polls: at 9s the sleeper still has one second to go.
  EXPECT_FALSE(woke.waitFor(0s));
  clock.advance(1s);
  woke.wait();
  EXPECT_TRUE(reached);
  EXPECT_TRUE(clock.sleepUntil(clock.now(), {}));  // a deadline that has come never blocks
}

TEST(ManualClock, AStopRequestEndsASleepEarly) {
  ManualClock clock;
  std::stop_source stop;
  bool reached = true;
  // The hour is the clock's time and nobody advances it, so only the stop request can end this
  // sleep.
  std::jthread sleeper([&] { reached = clock.sleepFor(1h, stop.get_token()); });
  clock.waitForSleepers(1);

  stop.request_stop();
  sleeper.join();
  EXPECT_FALSE(reached);
}

TEST(ManualClock, ATestCanWaitUntilAnotherThreadHasScheduledATask) {
  ManualClock clock;
  bool ran = false;
  std::jthread scheduler([&] { clock.scheduleAfter(5s, [&] { ran = true; }); });
  // Without this the advance could come first, and the task would then be due at 10s and never
  // run.
  clock.waitForPendingTasks(1);

  clock.advance(5s);
  EXPECT_TRUE(ran);
}

TEST(ManualClock, AdvanceUntilIdleFollowsTimersAndSleepersToTheLastDeadline) {
  ManualClock clock;
  const Clock::TimePoint start = clock.now();
  std::vector<Clock::Duration> ran;
  clock.scheduleAfter(1s, [&] {
    ran.push_back(clock.now() - start);
    clock.scheduleAfter(2s, [&] { ran.push_back(clock.now() - start); });
  });
  Semaphore woke;
  std::jthread sleeper([&] {
    clock.sleepFor(10s);
    woke.signal();
  });
  clock.waitForSleepers(1);

  EXPECT_TRUE(clock.advanceUntilIdle());
  // The second timer is set while the clock stands at 1s, so it is due at 3s.
  EXPECT_THAT(ran, ElementsAre(1s, 3s));
  EXPECT_EQ(clock.now() - start, 10s) << "the sleeper's deadline is the last";
  woke.wait();
  EXPECT_TRUE(clock.advanceUntilIdle()) << "nothing pending: time stands";
  EXPECT_EQ(clock.now() - start, 10s);
}

TEST(ManualClock, AdvanceUntilIdleStopsAtItsHorizonForATimerThatNeverEnds) {
  ManualClock clock;
  const Clock::TimePoint start = clock.now();
  int ticks = 0;
  // Schedules itself again on each run, so there is always one more deadline ahead.
  std::function<void()> tick = [&] {
    ++ticks;
    clock.scheduleAfter(1s, tick);
  };
  clock.scheduleAfter(1s, tick);

  // Ticks fall at 1s to 10s, the last one exactly on the horizon and still run. The next is due at
  // 11s, so work remains and the result is false.
  EXPECT_FALSE(clock.advanceUntilIdle(10s));
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(clock.now() - start, 10s);
}

}  // namespace
}  // namespace quorrel
