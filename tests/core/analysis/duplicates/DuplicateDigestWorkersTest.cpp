#include "core/analysis/duplicates/DuplicateDigestWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace quorrel {
namespace {

TEST(DuplicateDigestWorkers, RunsEveryItemOnceOnTheCallerAndItsHelpers) {
  BlockingWorkExecutor executor(3);
  for (const std::size_t threads : {1, 4, 16}) {
    std::vector<std::atomic<int>> runs(500);
    const bool complete = DuplicateDigestWorkers(executor, threads)
                              .forEach(
                                  runs.size(), 7, [&](std::size_t index, const std::function<bool()>&) { runs[index] += 1; },
                                  [] { return false; });
    EXPECT_TRUE(complete) << threads;
    for (const auto& count : runs) {
      ASSERT_EQ(count.load(), 1) << threads;
    }
  }
  EXPECT_EQ(executor.permitsInUse(), 0U) << "helpers give their permits back";
}

TEST(DuplicateDigestWorkers, StopsStartingItemsOnceCancelledAndTellsTheRunningOnes) {
  BlockingWorkExecutor executor(4);
  std::atomic<int> started = 0;
  std::atomic<bool> cancelled = false;
  // Every item waits until its own check says the batch was cancelled, which the first one asks
  // for: the batch can only end when the check reaches the caller's and the helpers' items alike.
  const bool complete = DuplicateDigestWorkers(executor, 4).forEach(
      10'000, 1,
      [&](std::size_t, const std::function<bool()>& isCancelled) {
        started += 1;
        cancelled = true;
        while (!isCancelled()) {
        }
      },
      [&] { return cancelled.load(); });
  EXPECT_FALSE(complete);
  EXPECT_GE(started.load(), 1);
  EXPECT_LE(started.load(), 4) << "no item starts once the cancellation was seen";
}

}  // namespace
}  // namespace quorrel
