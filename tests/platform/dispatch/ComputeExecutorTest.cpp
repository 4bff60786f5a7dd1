/*
 * Checks a fixed pool of threads that runs posted tasks and splits index loops between its helpers
 * and the calling thread. Latches and semaphores hold tasks at known points, so that a test can
 * tell a busy pool from an idle one. Posting returns before the task has run, so results are read
 * only after parallelFor, waitUntilIdle, a semaphore or the executor's destruction has shown that
 * the work is done.
 */
#include "platform/dispatch/ComputeExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/dispatch/Semaphore.h"
#include "tests/platform/heap/CallingThreadArena.h"

namespace quorrel {
namespace {

using testing::callingThreadsArena;

TEST(ComputeExecutor, ParallelForRunsEveryIndexOnceBeforeItReturns) {
  ComputeExecutor executor(3);
  // Covers an empty range, ranges smaller than the three threads, and one far larger.
  for (const std::size_t count : {0U, 1U, 2U, 1000U}) {
    std::vector<std::atomic<int>> runs(count);
    executor.parallelFor(count, [&](std::size_t index) { ++runs[index]; });
    for (std::size_t index = 0; index < count; ++index) {
      EXPECT_EQ(runs[index], 1) << "index " << index << " of " << count;
    }
  }
}

TEST(ComputeExecutor, ACallerFinishesAloneWhenEveryThreadIsBusyOrItIsOneOfThem) {
  ComputeExecutor executor(1);
  std::latch release(1);
  Semaphore busy;
  executor.post([&] {
    busy.signal();
    release.wait();
  });
  // Waits until the only thread is inside the blocking task; otherwise it could still help with
  // the loop below.
  busy.wait();
  std::atomic<int> ran{0};
  executor.parallelFor(100, [&](std::size_t) { ++ran; });
  EXPECT_EQ(ran, 100) << "the only thread is blocked: the caller ran every index";
  release.count_down();

  // Nested on the executor's only thread, the inner call never waits for a helper.
  Semaphore done;
  std::atomic<int> inner{0};
  executor.post([&] {
    // The outer loop runs 4 times and each turn runs 10 inner indexes, so 40 in all. A caller that
    // waited for a free helper would hang, since it occupies the only thread.
    executor.parallelFor(4, [&](std::size_t) { executor.parallelFor(10, [&](std::size_t) { ++inner; }); });
    done.signal();
  });
  done.wait();
  EXPECT_EQ(inner, 40);
}

TEST(ComputeExecutor, WaitingUntilIdleReturnsOnlyOnceEveryPostedTaskRan) {
  ComputeExecutor executor(2);
  executor.waitUntilIdle();  // nothing posted: at once
  std::latch release(1);
  std::atomic<int> finished{0};
  for (int task = 0; task < 5; ++task) {
    // At most two of these tasks can start and block on the latch; the other three stay queued
    // until it opens.
    executor.post([&] {
      release.wait();
      ++finished;
    });
  }
  std::thread releaser([&] { release.count_down(); });
  executor.waitUntilIdle();
  // Checked before the join, so the count rests on waitUntilIdle alone.
  EXPECT_EQ(finished, 5) << "two threads, five tasks: the queued ones ran too";
  releaser.join();
}

TEST(ComputeExecutor, AFailureReachesTheCallerAfterEveryIndexRan) {
  ComputeExecutor executor(2);
  std::atomic<int> ran{0};
  EXPECT_THROW(executor.parallelFor(50,
                                    [&](std::size_t index) {
                                      // Counted before the throw, so index 7 is included in the
                                      // 50.
                                      ++ran;
                                      if (index == 7) {
                                        throw std::runtime_error("failed");
                                      }
                                    }),
               std::runtime_error);
  EXPECT_EQ(ran, 50);
}

TEST(ComputeExecutor, PostedWorkRunsOnAtMostItsThreadsAndFinishesBeforeDestruction) {
  std::atomic<int> ran{0};
  std::vector<std::thread::id> threads(64);
  {
    // The inner scope destroys the executor before the checks, while the counter and the list its
    // tasks write to live on outside.
    ComputeExecutor executor(2);
    for (std::size_t index = 0; index < threads.size(); ++index) {
      executor.post([&, index] {
        // Each task writes only its own slot, so the list needs no lock.
        threads[index] = std::this_thread::get_id();
        ++ran;
      });
    }
  }
  EXPECT_EQ(ran, 64);
  std::ranges::sort(threads);
  // Sorting puts equal ids side by side for unique. The bound is not an exact 2 because one thread
  // may happen to take every task.
  EXPECT_LE(std::ranges::distance(threads.begin(), std::ranges::unique(threads).begin()), 2);
}

// Its threads draw side by side, so they allocate from heap arenas apart from the one the rest of
// the process shares, where they would meet every other thread at its locks.
TEST(ComputeExecutor, ItsThreadsAllocateFromArenasOfTheirOwn) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "not linked with jemalloc";
  }
  ComputeExecutor executor(2);
  std::latch bothRunning(2);
  std::vector<unsigned> arenas(2);
  for (std::size_t index = 0; index < 2; ++index) {
    executor.post([&, index] {
      // Neither task passes until both have arrived, which forces them onto two different threads.
      bothRunning.arrive_and_wait();
      arenas[index] = callingThreadsArena();
    });
  }
  executor.waitUntilIdle();
  EXPECT_NE(arenas[0], arenas[1]);
  for (const unsigned arena : arenas) {
    // The call here runs on the test's thread and so gives the arena that the pool's threads must
    // avoid.
    EXPECT_NE(arena, callingThreadsArena());
  }
}

}  // namespace
}  // namespace quorrel
