/*
 * Checks that a progress relay merges bursts into the newest value yet still gets the last one
 * through. A submit leaves a value and schedules a drain unless one is pending; the drain hands
 * the value to the delivery callback. HeldRelay keeps those drains back so a test chooses when
 * they run, while the last test uses a real main queue and a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Quorrel/duplicates/DuplicateAnalysisProgressRelay.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel::testing {
namespace {

DuplicateAnalysisProgress visited(std::int64_t count) { return {.visitedNodeCount = count}; }

// Drains wait in `scheduled` until the test runs them, as on a busy main queue.
struct HeldRelay {
  std::vector<std::int64_t> delivered;
  std::vector<Task> scheduled;
  std::function<void()> duringDelivery;
  std::shared_ptr<DuplicateAnalysisProgressRelay> relay = DuplicateAnalysisProgressRelay::make(
      [this](const DuplicateAnalysisProgress& progress) {
        delivered.push_back(progress.visitedNodeCount);
        if (duringDelivery) {
          // Cleared before it is called, so a callback that submits again does so once and the
          // drains come to an end.
          std::exchange(duringDelivery, nullptr)();
        }
      },
      [this](Task drain) { scheduled.push_back(std::move(drain)); });

  void runScheduled() {
    while (!scheduled.empty()) {
      // Taken out of the list before it runs, since a drain may schedule another one and grow the
      // vector.
      Task next = std::move(scheduled.front());
      scheduled.erase(scheduled.begin());
      next();
    }
  }
};

TEST(DuplicateAnalysisProgressRelayTest, ABurstBeforeTheDrainIsOneDeliveryOfTheNewest) {
  HeldRelay held;
  for (int count = 1; count <= 1000; ++count) {
    held.relay->submit(visited(count));
  }
  EXPECT_EQ(held.scheduled.size(), 1u);
  held.runScheduled();
  EXPECT_EQ(held.delivered, std::vector<std::int64_t>{1000});
  EXPECT_FALSE(held.relay->isDeliveryScheduled());
}

TEST(DuplicateAnalysisProgressRelayTest, AValueSubmittedDuringADeliveryIsHandedOnByASecondDrain) {
  HeldRelay held;
  held.duringDelivery = [&] { held.relay->submit(visited(2)); };
  held.relay->submit(visited(1));
  held.runScheduled();
  EXPECT_EQ(held.delivered, (std::vector<std::int64_t>{1, 2}));
  EXPECT_FALSE(held.relay->isDeliveryScheduled());
}

// Under ThreadSanitizer: an engine thread submits while the main queue drains.
TEST(DuplicateAnalysisProgressRelayTest, SubmitsFromAnotherThreadNeverLoseTheLastValueNorRepeatOne) {
  MainQueue queue;
  std::vector<std::int64_t> delivered;
  auto relay = DuplicateAnalysisProgressRelay::make(
      [&](const DuplicateAnalysisProgress& progress) { delivered.push_back(progress.visitedNodeCount); },
      [&](Task drain) { queue.post(std::move(drain)); });
  std::atomic<bool> finished = false;
  std::thread engine([&] {
    for (int count = 1; count <= 20000; ++count) {
      relay->submit(visited(count));
    }
    finished = true;
  });
  // `delivered` is touched on this thread alone, where the drains run, so it needs no lock.
  ASSERT_TRUE(queue.drainUntil([&] { return finished && !delivered.empty() && delivered.back() == 20000; },
                               std::chrono::seconds(30)))
      << "the last value never arrived";
  engine.join();
  queue.drain();
  // Sorted with no equal neighbours means strictly rising; gaps are fine, as values may be merged.
  EXPECT_TRUE(std::ranges::is_sorted(delivered) && std::ranges::adjacent_find(delivered) == delivered.end());
  EXPECT_FALSE(relay->isDeliveryScheduled());
}

}  // namespace
}  // namespace quorrel::testing
