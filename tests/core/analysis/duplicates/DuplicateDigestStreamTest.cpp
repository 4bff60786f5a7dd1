#include "core/analysis/duplicates/DuplicateDigestStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace quorrel {
namespace {

TEST(DuplicateDigestStream, RunsEveryQueuedReadOnceWhileTheCallerWaitsAndQueuesMore) {
  BlockingWorkExecutor executor(3);
  for (const std::size_t threads : {1, 4}) {
    std::vector<std::atomic<int>> runs(600);
    {
      DuplicateDigestStream stream(DuplicateDigestWorkers(executor, threads), 7, [] { return false; });
      // Queued in three waves, each waited for after the next is queued, as the verification
      // queues ranges ahead of the one it decides on.
      for (std::size_t wave = 0; wave < 3; ++wave) {
        for (std::size_t index = wave * 200; index < (wave + 1) * 200; ++index) {
          EXPECT_EQ(stream.queue([&runs, index](const std::function<bool()>&) { runs[index] += 1; }), index);
        }
        if (wave > 0) {
          for (std::size_t ticket = (wave - 1) * 200; ticket < wave * 200; ++ticket) {
            ASSERT_TRUE(stream.waitFor(ticket)) << threads;
            ASSERT_EQ(runs[ticket].load(), 1) << "a waited-for read has run, " << threads;
          }
        }
      }
      for (std::size_t ticket = 400; ticket < 600; ++ticket) {
        ASSERT_TRUE(stream.waitFor(ticket)) << threads;
      }
    }
    for (const auto& count : runs) {
      ASSERT_EQ(count.load(), 1) << threads;
    }
  }
  EXPECT_EQ(executor.permitsInUse(), 0U) << "helpers give their permits back when the stream ends";
}

TEST(DuplicateDigestStream, StopsStartingReadsOnceCancelledAndTellsTheRunningOnes) {
  BlockingWorkExecutor executor(4);
  std::atomic<int> started = 0;
  std::atomic<bool> cancelled = false;
  {
    DuplicateDigestStream stream(DuplicateDigestWorkers(executor, 4), 1, [&] { return cancelled.load(); });
    // Every read waits until its own check says the run was cancelled, which the first one asks
    // for: the wait can only end when the check reaches the caller's and the helpers' reads alike.
    for (int index = 0; index < 1'000; ++index) {
      stream.queue([&](const std::function<bool()>& isCancelled) {
        started += 1;
        cancelled = true;
        while (!isCancelled()) {
        }
      });
    }
    EXPECT_FALSE(stream.waitFor(999));
  }
  EXPECT_GE(started.load(), 1);
  EXPECT_LE(started.load(), 4) << "no read starts once the cancellation was seen";
  EXPECT_EQ(executor.permitsInUse(), 0U);
}

}  // namespace
}  // namespace quorrel
