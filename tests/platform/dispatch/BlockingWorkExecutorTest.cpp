#include "platform/dispatch/BlockingWorkExecutor.h"

#include "platform/dispatch/Semaphore.h"
#include "platform/heap/Jemalloc.h"
#include "platform/heap/ThreadCacheSuspension.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace quorrel {
namespace {

using Permit = BlockingWorkExecutor::Permit;
using namespace std::chrono_literals;

// Waits for what another thread does without telling anyone; fails rather than hangs.
void waitUntil(const std::function<bool()>& condition) {
  const auto giveUpAt = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUpAt) << "the awaited work never finished";
    std::this_thread::yield();
  }
}

TEST(BlockingWorkExecutor, PermitsBoundTheBlockedWorkAndComeBackWhenItReturns) {
  BlockingWorkExecutor executor(3);
  // All three block side by side, each on a thread of its own, none on the caller's.
  std::latch together(3);
  std::latch release(1);
  std::atomic<int> onCallersThread{0};
  Semaphore returned;
  const auto callerThread = std::this_thread::get_id();
  for (int index = 0; index < 3; ++index) {
    std::optional<Permit> permit = executor.tryAcquire();
    ASSERT_TRUE(permit);
    executor.post(std::move(*permit), [&](Permit) {
      onCallersThread += std::this_thread::get_id() == callerThread ? 1 : 0;
      together.arrive_and_wait();
      release.wait();
      returned.signal();
    });
  }
  together.wait();
  EXPECT_EQ(executor.permitsInUse(), 3U);
  EXPECT_FALSE(executor.tryAcquire()) << "a fourth blocked thread is refused";

  release.count_down();
  for (int index = 0; index < 3; ++index) {
    returned.wait();
  }
  EXPECT_EQ(onCallersThread, 0);
  // Given back as each work returns, a moment after it signalled.
  waitUntil([&] { return executor.permitsInUse() == 0; });
  std::optional<Permit> again = executor.tryAcquire();
  ASSERT_TRUE(again);
  again->release();
  again->release();  // a second release does nothing
  EXPECT_EQ(executor.permitsInUse(), 0U);
}

TEST(BlockingWorkExecutor, WorkMayGiveItsPermitBackBeforeItReturns) {
  BlockingWorkExecutor executor(1);
  std::latch released(1);
  std::latch finish(1);
  Semaphore returned;
  executor.post(*executor.tryAcquire(), [&](Permit permit) {
    permit.release();
    released.count_down();
    finish.wait();
    returned.signal();
  });
  released.wait();
  EXPECT_EQ(executor.permitsInUse(), 0U);
  EXPECT_EQ(executor.permittedWorkRunning(), 1U) << "still running: its answer is not posted yet";
  std::optional<Permit> next = executor.tryAcquire();
  EXPECT_TRUE(next);
  finish.count_down();
  returned.wait();
  waitUntil([&] { return executor.permittedWorkRunning() == 0; });
}

TEST(BlockingWorkExecutor, WaitingWorkRunsWhileEveryPermitIsTaken) {
  BlockingWorkExecutor executor(1);
  std::latch release(1);
  Semaphore done;
  executor.post(*executor.tryAcquire(), [&](Permit) {
    release.wait();
    done.signal();
  });
  ASSERT_FALSE(executor.tryAcquire());
  std::atomic<bool> ran{false};
  executor.postWaitingWork([&] {
    ran = true;
    done.signal();
  });
  done.wait();
  EXPECT_TRUE(ran);
  release.count_down();
  done.wait();
}

TEST(BlockingWorkExecutor, ADestroyedExecutorStillRunsWhatWasPostedWithoutWaitingForIt) {
  std::latch release(1);
  Semaphore done;
  std::atomic<int> ran{0};
  auto executor = std::make_unique<BlockingWorkExecutor>(2);
  for (int index = 0; index < 2; ++index) {
    executor->post(*executor->tryAcquire(), [&](Permit) {
      release.wait();
      ++ran;
      done.signal();
    });
  }
  executor->postWaitingWork([&] {
    ++ran;
    done.signal();
  });
  executor.reset();  // returns while the work is stuck
  release.count_down();
  for (int index = 0; index < 3; ++index) {
    done.wait();
  }
  EXPECT_EQ(ran, 3);
}

bool threadCacheEnabled() {
  bool enabled = false;
  std::size_t length = sizeof enabled;
  return mallctl("thread.tcache.enabled", &enabled, &length, nullptr, 0) == 0 && enabled;
}

// Work that suspended its thread's heap cache leaves it off while the thread idles; the thread's
// next work has it back.
TEST(BlockingWorkExecutor, AThreadsNextWorkHasTheHeapCacheItsLastWorkSuspended) {
  if (!runsOnJemalloc()) {
    GTEST_SKIP() << "only jemalloc has per-thread caches to suspend";
  }
  BlockingWorkExecutor executor(1);
  Semaphore done;
  struct Seen {
    std::thread::id thread;
    bool cached = false;
  };
  const auto postAndWait = [&](bool suspends) {
    Seen seen;
    executor.post(*executor.tryAcquire(), [&](Permit) {
      if (suspends) {
        const ThreadCacheSuspension uncached;
      }
      seen = {std::this_thread::get_id(), threadCacheEnabled()};
      done.signal();
    });
    done.wait();
    waitUntil([&] { return executor.permittedWorkRunning() == 0; });
    return seen;
  };
  const Seen suspended = postAndWait(true);
  std::this_thread::sleep_for(50ms);  // the thread idles: it lingers for seconds
  const Seen next = postAndWait(false);
  EXPECT_FALSE(suspended.cached);
  ASSERT_EQ(next.thread, suspended.thread) << "the idle thread takes the next work";
  EXPECT_TRUE(next.cached);
}

// Work that ran long (a scan's walk) ends its thread, which would otherwise idle for seconds with
// its stack and heap records resident, and so does work that asked for it (having changed its
// thread); after other short work the idle thread takes the next.
TEST(BlockingWorkExecutor, AThreadEndsWithWorkThatRanLongOrAskedItAndLingersAfterOtherShortWork) {
  struct Case {
    std::chrono::milliseconds duration;
    bool asksToEnd = false;
  };
  for (const Case& tried : {Case{0ms, false}, Case{150ms, false}, Case{0ms, true}}) {
    SCOPED_TRACE(::testing::Message() << tried.duration.count() << (tried.asksToEnd ? "ms, asking" : "ms"));
    BlockingWorkExecutor executor(1);
    const auto runOn = [&](std::chrono::milliseconds workDuration, bool asksToEnd) {
      std::atomic<pid_t> thread{0};
      executor.post(*executor.tryAcquire(), [&thread, workDuration, asksToEnd](Permit) {
        std::this_thread::sleep_for(workDuration);
        if (asksToEnd) {
          EXPECT_TRUE(BlockingWorkExecutor::endThisThreadAfterItsWork());
        }
        thread = gettid();
      });
      waitUntil([&] { return executor.permittedWorkRunning() == 0; });
      return thread.load();
    };
    const pid_t first = runOn(tried.duration, tried.asksToEnd);
    std::this_thread::sleep_for(50ms);  // an idle thread lingers for seconds
    const pid_t next = runOn(0ms, false);
    EXPECT_EQ(next == first, tried.duration == 0ms && !tried.asksToEnd)
        << "the next work runs on the same thread only after other short work";
  }
  EXPECT_FALSE(BlockingWorkExecutor::endThisThreadAfterItsWork()) << "not on an executor's thread";
}

TEST(BlockingWorkExecutor, PostingWithAnotherExecutorsPermitIsAProgrammingError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BlockingWorkExecutor one(1);
  BlockingWorkExecutor other(1);
  EXPECT_DEATH(one.post(*other.tryAcquire(), [](Permit) {}), "permit of another executor");
}

TEST(BlockingWorkExecutor, TheSharedExecutorHasSixteenPermits) {
  EXPECT_EQ(&BlockingWorkExecutor::shared(), &BlockingWorkExecutor::shared());
  EXPECT_EQ(BlockingWorkExecutor::shared().permitCount(), 16U);
}

}  // namespace
}  // namespace quorrel
