/*
 * Checks by asking the kernel for the thread's scheduling policy that a scope moves an ordinary
 * thread to batch and back, and leaves a thread with another policy as it was.
 */
#include "platform/dispatch/BatchScheduling.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace quorrel {
namespace {

// On threads of their own, so that the test runner's policy is never touched.
TEST(BatchScheduling, HoldsTheThreadInBatchUntilTheOutermostScopeEnds) {
  std::thread([] {
    ASSERT_EQ(::sched_getscheduler(0), SCHED_OTHER);
    {
      const BatchScheduling outer;
      EXPECT_EQ(::sched_getscheduler(0), SCHED_BATCH);
      { const BatchScheduling inner; }
      // The inner scope has ended by now and must not have restored the ordinary policy.
      EXPECT_EQ(::sched_getscheduler(0), SCHED_BATCH);
    }
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
  }).join();
}

TEST(BatchScheduling, LeavesAnotherPolicyAlone) {
  std::thread([] {
    // Linux accepts only priority 0 for this policy.
    const sched_param parameters{.sched_priority = 0};
    ASSERT_EQ(::sched_setscheduler(0, SCHED_IDLE, &parameters), 0);
    {
      const BatchScheduling batch;
      EXPECT_EQ(::sched_getscheduler(0), SCHED_IDLE);
    }
    EXPECT_EQ(::sched_getscheduler(0), SCHED_IDLE);
  }).join();
}

}  // namespace
}  // namespace quorrel
