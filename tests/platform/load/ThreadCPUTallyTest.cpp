#include "platform/load/ThreadCPUTally.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {
namespace {

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void burnProcessorTime(double seconds) {
  const double start = threadSeconds();
  volatile std::uint64_t sink = 0;
  while (threadSeconds() - start < seconds) {
    for (int i = 0; i < 10000; ++i) {
      sink = sink + static_cast<std::uint64_t>(i);
    }
  }
}

// A worker counts while its scope is open, read from another thread before it closes; the
// reader's own work and a thread without a scope never count.
TEST(ThreadCPUTallyTest, CountsOnlyTheThreadsInsideAScopeWhileTheyWork) {
  ThreadCPUTally tally;
  std::promise<void> worked;
  std::promise<void> closeScope;
  std::thread worker([&] {
    const ThreadCPUTally::Scope counted(&tally);
    burnProcessorTime(0.05);
    worked.set_value();
    closeScope.get_future().wait();
  });
  std::thread outsider([] {
    const ThreadCPUTally::Scope uncounted(nullptr);
    burnProcessorTime(0.05);
  });
  worked.get_future().wait();
  outsider.join();
  const double whileOpen = tally.seconds();
  EXPECT_GE(whileOpen, 0.05);
  burnProcessorTime(0.05);  // the reader's own time
  EXPECT_LT(tally.seconds() - whileOpen, 0.02);
  closeScope.set_value();
  worker.join();
  const double closed = tally.seconds();
  EXPECT_GE(closed, whileOpen);
  EXPECT_LT(closed, whileOpen + 0.02);
}

// A scope opened again for the tally the thread counts for already counts its time once; work the
// thread posts to the compute threads counts too, while work posted from elsewhere does not.
TEST(ThreadCPUTallyTest, NestedScopesCountOnceAndPostedComputeWorkCountsWhereItsPosterDoes) {
  auto tally = std::make_shared<ThreadCPUTally>();
  ComputeExecutor executor(1);
  std::promise<void> counted;
  std::promise<void> uncounted;
  {
    const ThreadCPUTally::Scope outer(tally.get());
    {
      const ThreadCPUTally::Scope inner(tally.get());
      EXPECT_EQ(ThreadCPUTally::counting(), tally);
      burnProcessorTime(0.05);
    }
    EXPECT_EQ(ThreadCPUTally::counting(), tally);
    executor.post([&] {
      burnProcessorTime(0.05);
      counted.set_value();
    });
    counted.get_future().wait();
  }
  EXPECT_EQ(ThreadCPUTally::counting(), nullptr);
  executor.post([&] {
    burnProcessorTime(0.05);
    uncounted.set_value();
  });
  uncounted.get_future().wait();
  executor.waitUntilIdle();
  EXPECT_GE(tally->seconds(), 0.1);
  EXPECT_LT(tally->seconds(), 0.14);
}

}  // namespace
}  // namespace quorrel
