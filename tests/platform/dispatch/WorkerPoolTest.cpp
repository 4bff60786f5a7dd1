#include "platform/dispatch/WorkerPool.h"

#include "platform/dispatch/Semaphore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <latch>

namespace quorrel {
namespace {

TEST(WorkerPool, RunsEveryTaskInParallel) {
  WorkerPool& pool = WorkerPool::shared();
  EXPECT_EQ(&pool, &WorkerPool::shared());
  ASSERT_GE(pool.threadCount(), 1U);

  // Each of these tasks waits for the others: they finish only when they run side by side.
  const auto width = static_cast<std::ptrdiff_t>(std::min<std::size_t>(pool.threadCount(), 2));
  std::latch together(width);
  std::atomic<int> ran{0};
  Semaphore done;
  for (std::ptrdiff_t index = 0; index < width; ++index) {
    pool.post([&] {
      together.arrive_and_wait();
      ++ran;
      done.signal();
    });
  }
  constexpr int kMoreTasks = 200;
  for (int index = 0; index < kMoreTasks; ++index) {
    pool.post([&] {
      ++ran;
      done.signal();
    });
  }
  for (int index = 0; index < width + kMoreTasks; ++index) {
    done.wait();
  }
  EXPECT_EQ(ran, width + kMoreTasks);
}

}  // namespace
}  // namespace quorrel
