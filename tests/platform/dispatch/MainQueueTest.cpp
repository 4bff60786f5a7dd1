#include "platform/dispatch/MainQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

TEST(MainQueue, RunsNothingUntilDrainedThenEverythingIncludingWhatTasksPost) {
  MainQueue& queue = MainQueue::shared();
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

TEST(MainQueue, TellsTheWakeHandlerAfterEachPost) {
  MainQueue queue;
  std::atomic<int> wakes{0};
  queue.setWakeHandler([&] { ++wakes; });
  std::jthread poster([&] { queue.post([] {}); });
  poster.join();
  queue.post([] {});
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(queue.drain(), 2U);
}

TEST(MainQueue, DrainUntilRunsTasksPostedFromOtherThreadsUntilThePredicateHolds) {
  MainQueue queue;
  bool done = false;
  std::jthread worker([&] { queue.post([&] { done = true; }); });
  EXPECT_TRUE(queue.drainUntil([&] { return done; }, 1min));
  EXPECT_FALSE(queue.drainUntil([] { return false; }, 1ms));
}

}  // namespace
}  // namespace quorrel
