#include "core/scanner/ScanIOBroker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <vector>

#include "core/scanner/DirectoryWorkerPermitPool.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"
#include "tests/core/scanner/BackgroundCall.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// An operation that reports when it starts and then blocks until the test releases it, like a
// call into a hung volume. It records what its control said when it was released.
struct BlockingOperation {
  std::latch started{1};
  std::latch release{1};
  std::atomic<bool> activeWhenReleased{true};
  std::atomic<int> physicalCompletions{0};
  Semaphore physicallyCompleted;

  auto operation(int result = 7) {
    return [this, result](const ScanIOControl& control) {
      started.count_down();
      release.wait();
      activeWhenReleased = control.active();
      return result;
    };
  }
  std::move_only_function<void()> physicalCompletion() {
    return [this] {
      ++physicalCompletions;
      physicallyCompleted.signal();
    };
  }
  // Lets an abandoned call return and waits until it did, permit and all.
  void finish() {
    release.count_down();
    physicallyCompleted.wait();
  }
};

class ScanIOBrokerTest : public ::testing::Test {
 protected:
  void SetUp() override { baselinePermits_ = permitsInUse(); }
  void TearDown() override { EXPECT_EQ(permitsInUse(), baselinePermits_); }

  ManualClock clock_;
  std::int64_t baselinePermits_ = 0;
};

TEST_F(ScanIOBrokerTest, ReturnsTheValueAfterThePhysicalCompletionRan) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
  std::atomic<int> physicalCompletions{0};
  const std::string workerLabel = broker.workerQueueLabel();

  const ScanIOResult<std::string> result = broker.perform(
      {}, std::nullopt, [&] { ++physicalCompletions; },
      [&](const ScanIOControl& control) {
        EXPECT_TRUE(control.active());
        control.sendHeartbeat();
        return std::string("done");
      });

  ASSERT_EQ(result.outcome(), ScanIOOutcome::value);
  EXPECT_EQ(result.value(), "done");
  EXPECT_EQ(physicalCompletions, 1);
  EXPECT_TRUE(workerLabel.starts_with("quorrel.scanner.scan-io."));
  EXPECT_EQ(workerLabel.size(), std::string("quorrel.scanner.scan-io.").size() + 36);
  EXPECT_EQ(broker.workerQueueLabel(), workerLabel);  // nothing was abandoned

  const ScanIOResult<void> nothing = broker.perform({}, [](const ScanIOControl&) {});
  EXPECT_EQ(nothing.outcome(), ScanIOOutcome::value);
}

TEST_F(ScanIOBrokerTest, TimesOutAndMovesOnWhileTheAbandonedCallKeepsItsPermit) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
  BlockingOperation hung;
  const std::string firstLabel = broker.workerQueueLabel();
  BackgroundCall<ScanIOResult<int>> call([&](std::stop_token stop) {
    return broker.perform(stop, hung.physicalCompletion(), hung.operation());
  });
  hung.started.wait();

  clock_.advance(9999ms);
  EXPECT_FALSE(call.hasReturned());
  clock_.advance(1ms);
  EXPECT_EQ(call.get().outcome(), ScanIOOutcome::timedOut);
  EXPECT_EQ(permitsInUse(), baselinePermits_ + 1);
  EXPECT_EQ(hung.physicalCompletions, 0);

  // The next call runs at once, on a fresh worker queue.
  EXPECT_NE(broker.workerQueueLabel(), firstLabel);
  const auto next = broker.perform({}, [](const ScanIOControl&) { return 1; });
  EXPECT_EQ(next.outcome(), ScanIOOutcome::value);

  hung.finish();
  EXPECT_FALSE(hung.activeWhenReleased);
  EXPECT_EQ(hung.physicalCompletions, 1);
}

TEST_F(ScanIOBrokerTest, TinyAndNegativeTimeoutsBecomeOneMillisecond) {
  for (const double timeout : {0.0, -5.0, 0.0001}) {
    ScanIOBroker broker(ScanIOPolicy::local(), clock_);
    BlockingOperation hung;
    BackgroundCall<ScanIOResult<int>> call([&](std::stop_token stop) {
      return broker.perform(stop, timeout, hung.physicalCompletion(), hung.operation());
    });
    hung.started.wait();
    clock_.advance(999us);
    EXPECT_FALSE(call.hasReturned()) << timeout;
    clock_.advance(1us);
    EXPECT_EQ(call.get().outcome(), ScanIOOutcome::timedOut) << timeout;
    hung.finish();
  }
}

TEST_F(ScanIOBrokerTest, HeartbeatsKeepACallAliveUntilTheyStop) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(1), clock_);
  Semaphore advanced;
  Semaphore beat;
  BlockingOperation quiet;
  BackgroundCall<ScanIOResult<int>> call([&](std::stop_token stop) {
    return broker.perform(stop, quiet.physicalCompletion(), [&](const ScanIOControl& control) {
      for (int beats = 0; beats < 5; ++beats) {
        advanced.wait();
        control.sendHeartbeat();
        beat.signal();
      }
      return quiet.operation()(control);  // no more heartbeats
    });
  });
  for (int beats = 0; beats < 5; ++beats) {
    clock_.advance(900ms);
    advanced.signal();
    beat.wait();
  }
  EXPECT_FALSE(call.hasReturned());  // 4.5 s in, far past the first deadline
  clock_.advance(999ms);
  EXPECT_FALSE(call.hasReturned());
  clock_.advance(1ms);
  EXPECT_EQ(call.get().outcome(), ScanIOOutcome::timedOut);
  quiet.finish();
}

TEST_F(ScanIOBrokerTest, ALocalBrokerNeverTimesOutButCancellationEndsTheWait) {
  ScanIOBroker broker(ScanIOPolicy::local(), clock_);
  BlockingOperation hung;
  BackgroundCall<ScanIOResult<int>> call([&](std::stop_token stop) {
    return broker.perform(stop, hung.physicalCompletion(), hung.operation());
  });
  hung.started.wait();
  clock_.advance(24h);
  EXPECT_FALSE(call.hasReturned());

  call.cancel();
  EXPECT_EQ(call.get().outcome(), ScanIOOutcome::cancelled);
  EXPECT_EQ(permitsInUse(), baselinePermits_ + 1);
  hung.finish();
  EXPECT_FALSE(hung.activeWhenReleased);
  EXPECT_EQ(hung.physicalCompletions, 1);
}

TEST_F(ScanIOBrokerTest, AnAlreadyCancelledCallNeverRuns) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
  std::stop_source stopped;
  stopped.request_stop();
  int physicalCompletions = 0;
  bool ran = false;

  const auto result = broker.perform(stopped.get_token(), std::nullopt, [&] { ++physicalCompletions; },
                                     [&](const ScanIOControl&) { return ran = true; });

  EXPECT_EQ(result.outcome(), ScanIOOutcome::cancelled);
  EXPECT_FALSE(ran);
  EXPECT_EQ(physicalCompletions, 1);
  EXPECT_EQ(permitsInUse(), baselinePermits_);
}

TEST_F(ScanIOBrokerTest, ASecondConcurrentCallIsRefusedAtOnce) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
  BlockingOperation running;
  BackgroundCall<ScanIOResult<int>> first([&](std::stop_token stop) {
    return broker.perform(stop, running.physicalCompletion(), running.operation(1));
  });
  running.started.wait();

  int physicalCompletions = 0;
  bool ran = false;
  const auto second = broker.perform({}, std::nullopt, [&] { ++physicalCompletions; },
                                     [&](const ScanIOControl&) { return ran = true; });
  EXPECT_EQ(second.outcome(), ScanIOOutcome::workerBudgetExhausted);
  EXPECT_EQ(physicalCompletions, 1);
  EXPECT_FALSE(ran);

  running.finish();
  const auto firstResult = first.get();
  ASSERT_EQ(firstResult.outcome(), ScanIOOutcome::value);
  EXPECT_EQ(firstResult.value(), 1);
  EXPECT_EQ(running.physicalCompletions, 1);
}

TEST_F(ScanIOBrokerTest, SixteenBlockedCallsExhaustTheProcessWidePool) {
  const auto freePermits = DirectoryWorkerPermitPool::maximumWorkers - baselinePermits_;
  std::vector<std::unique_ptr<ScanIOBroker>> brokers;
  std::vector<std::unique_ptr<BlockingOperation>> hung;
  for (std::int64_t index = 0; index < freePermits; ++index) {
    auto& broker = *brokers.emplace_back(std::make_unique<ScanIOBroker>(ScanIOPolicy::protectedTimeout(1), clock_));
    auto& operation = *hung.emplace_back(std::make_unique<BlockingOperation>());
    BackgroundCall<ScanIOResult<int>> call([&](std::stop_token stop) {
      return broker.perform(stop, operation.physicalCompletion(), operation.operation());
    });
    operation.started.wait();
    if (index % 2 == 0) {
      call.cancel();  // abandoned calls hold their permits too
      EXPECT_EQ(call.get().outcome(), ScanIOOutcome::cancelled);
    } else {
      clock_.advance(1s);
      EXPECT_EQ(call.get().outcome(), ScanIOOutcome::timedOut);
    }
  }
  EXPECT_EQ(permitsInUse(), DirectoryWorkerPermitPool::maximumWorkers);

  ScanIOBroker fresh(ScanIOPolicy::local(), clock_);
  bool ran = false;
  EXPECT_EQ(fresh.perform({}, [&](const ScanIOControl&) { return ran = true; }).outcome(),
            ScanIOOutcome::workerBudgetExhausted);
  EXPECT_FALSE(ran);

  hung.front()->finish();
  EXPECT_EQ(fresh.perform({}, [&](const ScanIOControl&) { return ran = true; }).outcome(), ScanIOOutcome::value);
  for (std::size_t index = 1; index < hung.size(); ++index) {
    hung[index]->finish();
  }
}

TEST_F(ScanIOBrokerTest, AnAbandonedCallCannotTouchTheNextCall) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(1), clock_);
  std::latch firstStarted{1};
  std::latch firstRelease{1};
  Semaphore firstReturned;
  BackgroundCall<ScanIOResult<int>> first([&](std::stop_token stop) {
    return broker.perform(stop, [&] { firstReturned.signal(); }, [&](const ScanIOControl& control) {
      firstStarted.count_down();
      firstRelease.wait();
      control.sendHeartbeat();  // late: must not move the next call's deadline
      return 1;
    });
  });
  firstStarted.wait();
  clock_.advance(1s);
  EXPECT_EQ(first.get().outcome(), ScanIOOutcome::timedOut);

  BlockingOperation second;
  BackgroundCall<ScanIOResult<int>> secondCall([&](std::stop_token stop) {
    return broker.perform(stop, second.physicalCompletion(), second.operation(2));
  });
  second.started.wait();
  clock_.advance(500ms);
  firstRelease.count_down();
  firstReturned.wait();
  EXPECT_FALSE(secondCall.hasReturned());  // the first call's late value went nowhere

  clock_.advance(500ms);
  EXPECT_EQ(secondCall.get().outcome(), ScanIOOutcome::timedOut);
  second.finish();
}

}  // namespace
}  // namespace quorrel
