/*
 * Checks the handle to a scheduled task, using a clock whose tasks run inside advance on the
 * thread that calls it. Cancel returns true only if it prevented the run; when the task is running
 * on another thread it waits for the end, while tryCancel returns at once.
 */
#include "platform/dispatch/DelayedTask.h"

#include "platform/dispatch/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <optional>
#include <thread>

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(DelayedTask, CancelPreventsOnlyARunThatHasNotHappened) {
  ManualClock clock;
  int runs = 0;
  // Each task adds a different power of ten, so the sum shows which ones ran: 1100 is the dropped
  // handle's 100 plus the finished task's 1000.
  DelayedTask cancelled = clock.scheduleAfter(1s, [&] { runs += 1; });
  DelayedTask triedCancelled = clock.scheduleAfter(1s, [&] { runs += 10; });
  clock.scheduleAfter(1s, [&] { runs += 100; });  // handle dropped: still runs
  DelayedTask finished = clock.scheduleAfter(1s, [&] { runs += 1000; });

  EXPECT_TRUE(cancelled.cancel());
  EXPECT_FALSE(cancelled.cancel());
  EXPECT_TRUE(triedCancelled.tryCancel());
  EXPECT_EQ(clock.pendingTaskCount(), 2U);  // cancelled tasks leave the schedule at once
  clock.advance(1s);

  EXPECT_EQ(runs, 1100);
  EXPECT_FALSE(finished.cancel());
  EXPECT_FALSE(DelayedTask().cancel());
}

TEST(DelayedTask, CancelFromInsideTheTaskReturnsAtOnce) {
  ManualClock clock;
  std::optional<DelayedTask> self;
  std::optional<bool> cancelledFromInside;
  // The task reads its own handle through self, which is assigned before advance lets the task
  // run.
  self = clock.scheduleAfter(1s, [&] { cancelledFromInside = self->cancel(); });
  clock.advance(1s);
  EXPECT_EQ(cancelledFromInside, false);
}

TEST(DelayedTask, CancelWaitsForARunInProgressAndTryCancelDoesNot) {
  ManualClock clock;
  std::latch entered(1);
  std::latch release(1);
  std::atomic<bool> taskFinished{false};
  DelayedTask task = clock.schedule(clock.now(), [&] {
    entered.count_down();
    release.wait();
    taskFinished = true;
  });
  // The task blocks on a latch, so it needs a thread of its own to run on while the test cancels
  // it.
  std::jthread timerThread([&] { clock.advance(0s); });
  entered.wait();

  EXPECT_FALSE(task.tryCancel());  // would hang here if it waited
  bool cancelled = true;
  bool finishedWhenCancelReturned = false;
  std::jthread canceller([&] {
    cancelled = task.cancel();
    finishedWhenCancelReturned = taskFinished;
  });
  // The canceller may call cancel before or after this; in both cases cancel must not return
  // before the task has set its flag.
  release.count_down();
  canceller.join();

  EXPECT_FALSE(cancelled);
  EXPECT_TRUE(finishedWhenCancelReturned);
}

}  // namespace
}  // namespace quorrel
