/*
 * Runs SystemClock against real time, so the tests use delays of a millisecond or two and check
 * order and lower bounds, not exact moments. Tasks report back through a semaphore, and sleeps
 * through their return value.
 */
#include "platform/dispatch/SystemClock.h"

#include "platform/dispatch/Semaphore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST(SystemClock, RunsTasksOnItsTimerThreadInDeadlineOrder) {
  SystemClock clock;
  const std::thread::id testThread = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<char> order;
  bool onTimerThread = true;
  bool notEarly = true;
  Semaphore ran;
  const auto record = [&](char name, Clock::TimePoint deadline) {
    return [&, name, deadline] {
      // Guards the results, which the timer thread writes and the test thread reads.
      std::lock_guard lock(mutex);
      order.push_back(name);
      onTimerThread = onTimerThread && std::this_thread::get_id() != testThread;
      notEarly = notEarly && clock.now() >= deadline;
      ran.signal();
    };
  };
  DelayedTask distant = clock.scheduleAfter(1h, [] { ADD_FAILURE() << "cancelled task ran"; });
  // The timer thread, waiting for the distant task, must notice this earlier one. It holds the
  // thread until both tasks below are in place, so that neither can run before the other exists.
  std::latch bothScheduled(1);
  clock.schedule(clock.now(), [&] { bothScheduled.wait(); });
  const Clock::TimePoint now = clock.now();
  // The later deadline is scheduled first, so the order a, b can come only from deadlines, not
  // from scheduling order.
  clock.schedule(now + 2ms, record('b', now + 2ms));
  clock.schedule(now + 1ms, record('a', now + 1ms));
  bothScheduled.count_down();
  // One wait for each recorded task.
  ran.wait();
  ran.wait();

  // True because the task, an hour away, has not run yet.
  EXPECT_TRUE(distant.cancel());
  std::lock_guard lock(mutex);
  EXPECT_THAT(order, ElementsAre('a', 'b'));
  EXPECT_TRUE(onTimerThread);
  EXPECT_TRUE(notEarly);
}

TEST(SystemClock, SleepsUntilTheDeadlineUnlessStopped) {
  Clock& clock = Clock::system();
  const Clock::TimePoint deadline = clock.now() + 1ms;
  EXPECT_TRUE(clock.sleepUntil(deadline, {}));
  EXPECT_GE(clock.now(), deadline);

  std::stop_source stop;
  // Starts true, so only a sleep that reports being cut short passes.
  bool reached = true;
  std::jthread sleeper([&] { reached = clock.sleepFor(1h, stop.get_token()); });
  // This may come before or after the sleep begins; either way the sleep must return false rather
  // than last an hour.
  stop.request_stop();
  sleeper.join();
  EXPECT_FALSE(reached);
}

}  // namespace
}  // namespace quorrel
