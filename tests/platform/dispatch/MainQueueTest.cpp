/*
 * Checks a queue whose tasks run only when some thread drains it, in the order they were posted.
 * The first post to an idle queue calls the wake handler, later posts stay silent until a drain
 * begins, and a timed drain that leaves work behind wakes again. A manual clock makes the length
 * of a slice exact.
 */
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST(MainQueue, RunsNothingUntilDrainedThenEverythingIncludingWhatTasksPost) {
  MainQueue& queue = MainQueue::shared();
  // The shared queue outlives single tests, so whatever it still holds is run first to keep the
  // counts below exact.
  queue.drain();
  std::vector<std::string> ran;
  queue.post([&] {
    ran.push_back("a");
    queue.post([&] { ran.push_back("posted by a"); });
  });
  queue.post([&] { ran.push_back("b"); });
  EXPECT_TRUE(ran.empty());

  EXPECT_EQ(queue.drain(), 3U);
  EXPECT_THAT(ran, ElementsAre("a", "b", "posted by a"));
  EXPECT_EQ(queue.drain(), 0U);
}

TEST(MainQueue, KeepsOneWakeUpPendingUntilADrainBegins) {
  MainQueue queue;
  std::atomic<int> wakes{0};
  queue.setWakeHandler([&] { ++wakes; });
  std::jthread poster([&] { queue.post([] {}); });
  poster.join();
  queue.post([] {});
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(queue.drain(), 2U);
  queue.post([] {});
  EXPECT_EQ(wakes, 2);
}

// Every task takes a millisecond of the clock's time and posts the next, so the queue is never
// empty: each slice still ends, and asks the event loop for the next one.
TEST(MainQueue, ASliceEndsInItsTimeWhileTasksKeepPostingAndAsksForTheNext) {
  MainQueue queue;
  ManualClock clock;
  int wakes = 0;
  queue.setWakeHandler([&] { ++wakes; });
  // The function refers to itself by reference, so the variable must outlive every run of the
  // copies it posts.
  std::function<void()> busy = [&] {
    clock.advance(1ms);
    queue.post(busy);
  };
  queue.post(busy);
  ASSERT_EQ(wakes, 1);

  // Five tasks of 1 ms use up the 5 ms; the sixth remains queued, which is why the wake count
  // rises to 2.
  EXPECT_EQ(queue.drain(5ms, clock), 5U);
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(queue.drain(0ms, clock), 1U) << "a slice runs at least one task";
  EXPECT_EQ(wakes, 3);

  MainQueue quiet;
  quiet.setWakeHandler([&] { ++wakes; });
  quiet.post([] {});
  quiet.post([] {});
  EXPECT_EQ(quiet.drain(5ms, clock), 2U) << "no time passes: the queue runs dry first";
  EXPECT_EQ(wakes, 4) << "only the first post woke; nothing remains to wake for";
}

TEST(MainQueue, DrainUntilRunsTasksPostedFromOtherThreadsUntilThePredicateHolds) {
  MainQueue queue;
  // Needs no atomic: the worker only posts, and the task that writes it runs inside drainUntil on
  // this thread.
  bool done = false;
  std::jthread worker([&] { queue.post([&] { done = true; }); });
  EXPECT_TRUE(queue.drainUntil([&] { return done; }, 1min));
  EXPECT_FALSE(queue.drainUntil([] { return false; }, 1ms));
}

TEST(MainQueue, TellsTheObserverOfEveryTaskEachDrainRuns) {
  MainQueue queue;
  int timed = 0;
  queue.setTaskDurationObserver([&](std::chrono::steady_clock::duration duration) {
    EXPECT_GE(duration.count(), 0);
    ++timed;
  });
  queue.post([&] { queue.post([] {}); });
  queue.drain();
  queue.post([] {});
  queue.drain(5ms);
  bool done = false;
  queue.post([&] { done = true; });
  queue.drainUntil([&] { return done; }, 1min);
  // Two tasks from the plain drain, one from the timed drain and one from drainUntil.
  EXPECT_EQ(timed, 4) << "a task a task posted counts too";
}

}  // namespace
}  // namespace quorrel
