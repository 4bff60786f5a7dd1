/*
 * Checks that a broker answers a blocking call with its value, a timeout, a cancellation or a
 * refusal, and that a call which outlives its caller no longer affects anything but its own permit
 * and completion. A test of a stuck call usually waits until the operation reports that it has
 * started, and only then advances a manual clock or requests a stop, so deadlines are met to the
 * millisecond without sleeping. An abandoned operation keeps a permit of the process-wide pool and
 * pointers into the test's locals, so it has to be released before those go. The closing test
 * exercises the result signal on its own with two plain threads.
 */
#include "core/scanner/ScanIOBroker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/SerialQueue.h"
#include "tests/core/scanner/BackgroundCall.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;


// An operation that reports when it starts and then blocks until the test releases it, like a
// call into a hung volume. It records what its control said when it was released.
struct BlockingOperation {
  std::latch started{1};
  std::latch release{1};
  // Starts as true, so a test that expects false passes only after the released operation has
  // really stored what its control said.
  std::atomic<bool> activeWhenReleased{true};
  std::atomic<int> physicalCompletions{0};
  Semaphore physicallyCompleted;

  // The callable keeps a pointer to this object, which must therefore stay alive until the
  // operation has returned, even if the caller was answered long before. The control is asked
  // after the release, so the flag shows what happened to the call while it was blocked.
  auto operation(int result = 7) {
    return [this, result](const ScanIOControl& control) {
      started.count_down();
      release.wait();
      activeWhenReleased = control.active();
      return result;
    };
  }
  // The count goes up before the signal, so a thread that has got through finish() reads the new
  // count.
  std::move_only_function<void()> physicalCompletion() {
    return [this] {
      ++physicalCompletions;
      physicallyCompleted.signal();
    };
  }
  // Lets an abandoned call return and waits until it did, permit and all.
  void finish() {
    // The latch starts at one and may not be counted below zero, so finish() can run once per
    // object, and not after a test has counted this latch down itself.
    release.count_down();
    physicallyCompleted.wait();
  }
};

// Permits are shared by the whole process, so the check compares with the count found at the start
// and not with zero. A lower count is accepted, as a permit held from before may be returned while
// the test runs.
class ScanIOBrokerTest : public ::testing::Test {
 protected:
  void SetUp() override { baselinePermits_ = permitsInUse(); }
  void TearDown() override { EXPECT_LE(permitsInUse(), baselinePermits_); }

  ManualClock clock_;
  std::size_t baselinePermits_ = 0;
};

TEST_F(ScanIOBrokerTest, ReturnsTheValueAfterThePhysicalCompletionRan) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
  std::atomic<int> physicalCompletions{0};

  // The empty stop token can never ask for a stop and the clock stands still, so only the
  // operation's own return can end this call.
  const ScanIOResult<std::string> result = broker.perform(
      {}, std::nullopt, [&] { ++physicalCompletions; },
      [&](const ScanIOControl& control) {
        EXPECT_TRUE(control.active());
        control.sendHeartbeat();
        return std::string("done");
      });

  ASSERT_EQ(result.outcome(), ScanIOOutcome::value);
  EXPECT_EQ(result.value(), "done");
  // Read with no wait in between, so the completion has to run before perform() hands back the
  // value.
  EXPECT_EQ(physicalCompletions, 1);

  const ScanIOResult<void> nothing = broker.perform({}, [](const ScanIOControl&) {});
  EXPECT_EQ(nothing.outcome(), ScanIOOutcome::value);
}

TEST_F(ScanIOBrokerTest, TimesOutAndMovesOnWhileTheAbandonedCallKeepsItsPermit) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
  BlockingOperation hung;
  BackgroundCall<ScanIOResult<int>> call([&](std::stop_token stop) {
    return broker.perform(stop, hung.physicalCompletion(), hung.operation());
  });
  // If the clock moved before the call was under way, its ten seconds could count from a later
  // time and the steps below would miss the deadline.
  hung.started.wait();

  // At 9.999 s the call must still wait; the next millisecond reaches exactly 10 s, which already
  // counts as too late.
  clock_.advance(9999ms);
  EXPECT_FALSE(call.hasReturned());
  clock_.advance(1ms);
  EXPECT_EQ(call.get().outcome(), ScanIOOutcome::timedOut);
  // The caller has its answer while the operation is still blocked, so its permit comes on top of
  // the baseline and its completion has not run.
  EXPECT_EQ(permitsInUse(), baselinePermits_ + 1);
  EXPECT_EQ(hung.physicalCompletions, 0);

  // The next call runs at once, beside the abandoned one.
  const auto next = broker.perform({}, [](const ScanIOControl&) { return 1; });
  EXPECT_EQ(next.outcome(), ScanIOOutcome::value);

  // The flag and the count are written by the abandoned worker, so they are read only after
  // finish() has waited for it.
  hung.finish();
  EXPECT_FALSE(hung.activeWhenReleased);
  EXPECT_EQ(hung.physicalCompletions, 1);
}

TEST_F(ScanIOBrokerTest, TinyAndNegativeTimeoutsBecomeOneMillisecond) {
  // Given in seconds: zero, a negative value and 0.1 ms, each of which has to be raised to 1 ms.
  for (const double timeout : {0.0, -5.0, 0.0001}) {
    // The local policy sets no deadline of its own, so a timeout seen here can only come from the
    // value passed to the call.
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
    // Needed in each round: the operation points at `hung`, which goes at the end of the loop
    // body.
    hung.finish();
  }
}

TEST_F(ScanIOBrokerTest, HeartbeatsKeepACallAliveUntilTheyStop) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(1), clock_);
  // The two semaphores make the threads take turns: one beat follows each clock step, and the next
  // step waits for that beat. Without the second one the clock could move 1.8 s between two beats
  // and pass the one-second deadline.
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
  // The first deadline is 1 s. The beat at 0.9 s moves it to 1.9 s, the one at 1.8 s to 2.8 s, and
  // so on, so each step of 900 ms ends 100 ms short of it.
  for (int beats = 0; beats < 5; ++beats) {
    clock_.advance(900ms);
    advanced.signal();
    beat.wait();
  }
  EXPECT_FALSE(call.hasReturned());  // 4.5 s in, far past the first deadline
  // The last beat came at 4.5 s and set the deadline to 5.5 s: at 5.499 s the call still waits,
  // one millisecond later it ends.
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

  // Cancelling ends the wait but not the operation, which stays blocked and keeps its permit until
  // finish().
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

  // The completion is owed even when the operation is never started, so a caller can rely on it
  // for clean-up. The assignment in the operation sets the flag and also gives the call its bool
  // result.
  const auto result = broker.perform(stopped.get_token(), std::nullopt, [&] { ++physicalCompletions; },
                                     [&](const ScanIOControl&) { return ran = true; });

  EXPECT_EQ(result.outcome(), ScanIOOutcome::cancelled);
  EXPECT_FALSE(ran);
  EXPECT_EQ(physicalCompletions, 1);
  EXPECT_LE(permitsInUse(), baselinePermits_);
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
  // A broker with a call in progress refuses the next one instead of queueing it, with the same
  // outcome as an exhausted pool. The refused call's completion still runs, before perform()
  // returns.
  EXPECT_EQ(second.outcome(), ScanIOOutcome::workerBudgetExhausted);
  EXPECT_EQ(physicalCompletions, 1);
  EXPECT_FALSE(ran);

  running.finish();
  // The refusal must leave the running call alone: it still delivers its own value and completes
  // once.
  const auto firstResult = first.get();
  ASSERT_EQ(firstResult.outcome(), ScanIOOutcome::value);
  EXPECT_EQ(firstResult.value(), 1);
  EXPECT_EQ(running.physicalCompletions, 1);
}

TEST_F(ScanIOBrokerTest, SixteenBlockedCallsExhaustTheProcessWidePool) {
  // Permits already held when the test began cannot be taken again, so only the remaining ones are
  // filled.
  const std::size_t freePermits = BlockingWorkExecutor::defaultPermitCount - baselinePermits_;
  std::vector<std::unique_ptr<ScanIOBroker>> brokers;
  std::vector<std::unique_ptr<BlockingOperation>> hung;
  for (std::size_t index = 0; index < freePermits; ++index) {
    // Each call needs a broker of its own, because a broker refuses a second call beside a running
    // one. The objects live on the heap so that their addresses hold while the vectors grow; the
    // blocked workers keep using them.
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
      // The clock is shared, but the earlier calls have all been answered by now, so the step can
      // end only the current one.
      clock_.advance(1s);
      EXPECT_EQ(call.get().outcome(), ScanIOOutcome::timedOut);
    }
  }
  EXPECT_EQ(permitsInUse(), BlockingWorkExecutor::defaultPermitCount);

  // This broker has run nothing yet, so the refusal can only come from the pool.
  ScanIOBroker fresh(ScanIOPolicy::local(), clock_);
  bool ran = false;
  EXPECT_EQ(fresh.perform({}, [&](const ScanIOControl&) { return ran = true; }).outcome(),
            ScanIOOutcome::workerBudgetExhausted);
  EXPECT_FALSE(ran);

  // One returned permit is enough for the next call. It has to be back by the time finish()
  // returns, or the call below could still be refused.
  hung.front()->finish();
  EXPECT_EQ(fresh.perform({}, [&](const ScanIOControl&) { return ran = true; }).outcome(), ScanIOOutcome::value);
  // Starts at one, since the first operation was finished above and its latch cannot be counted
  // down again.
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
  // The second call began at 1 s and is due at 2 s. The first call beats at 1.5 s; if that beat
  // counted for the second call, its deadline would move to 2.5 s and the step to 2 s below would
  // not end it.
  clock_.advance(500ms);
  firstRelease.count_down();
  // Once this returns, the late beat and the late value have both happened, so the check that
  // follows can notice their effect.
  firstReturned.wait();
  EXPECT_FALSE(secondCall.hasReturned());  // the first call's late value went nowhere

  clock_.advance(500ms);
  EXPECT_EQ(secondCall.get().outcome(), ScanIOOutcome::timedOut);
  second.finish();
}

// An actor's queue that calls a hung volume is not held up: it serves its other tasks, and the
// answer arrives as one more task of its own.
TEST_F(ScanIOBrokerTest, TheCompletionFormAnswersOnTheCallersQueueWhichKeepsServingMeanwhile) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
  SerialQueue caller("test.broker-caller");
  BlockingOperation hung;
  Semaphore answered;
  std::vector<std::string> log;  // touched only by the caller's tasks
  // The answer is posted to the queue this task is running on, so it cannot come before "call
  // returned" is logged, however fast the operation is.
  caller.post([&] {
    broker.performThen({}, std::nullopt, hung.physicalCompletion(), hung.operation(7), caller,
                       [&](ScanIOResult<int> result) {
                         EXPECT_TRUE(caller.isCurrent());
                         log.push_back("answer " + std::to_string(result.value()));
                         answered.signal();
                       });
    log.push_back("call returned");
  });
  hung.started.wait();
  Semaphore served;
  caller.post([&] {
    log.push_back("other task");
    served.signal();
  });
  served.wait();

  // Only the latch is released here, as the test waits for the answer and not for the completion.
  hung.release.count_down();
  answered.wait();
  // The empty task gets its turn after the answer's task has ended, so this thread can then read
  // the log without a lock.
  caller.sync([] {});
  EXPECT_EQ(log, (std::vector<std::string>{"call returned", "other task", "answer 7"}));
  EXPECT_EQ(hung.physicalCompletions, 1);
}

TEST_F(ScanIOBrokerTest, TheCompletionFormIsAnsweredByTheDeadlineTheStopOrARefusalAlwaysOnTheQueue) {
  // Nothing runs on this queue until the test drains it, which tells a posted answer from one
  // given inside the call.
  MainQueue callerQueue;  // drained by this test only
  for (const ScanIOOutcome expected : {ScanIOOutcome::timedOut, ScanIOOutcome::cancelled}) {
    SCOPED_TRACE(rawValue(expected));
    ScanIOBroker broker(ScanIOPolicy::protectedTimeout(10), clock_);
    BlockingOperation hung;
    std::stop_source stop;
    std::optional<ScanIOOutcome> answer;
    // With no timeout passed, the ten seconds of the policy apply.
    broker.performThen(stop.get_token(), std::nullopt, hung.physicalCompletion(), hung.operation(), callerQueue,
                       [&](ScanIOResult<int> result) { answer = result.outcome(); });
    hung.started.wait();

    // While it is stuck, a second call is refused, also by a posted answer.
    std::optional<ScanIOOutcome> refusal;
    broker.performThen({}, [](const ScanIOControl&) { return 0; }, callerQueue,
                       [&](ScanIOResult<int> result) { refusal = result.outcome(); });
    EXPECT_FALSE(refusal);
    callerQueue.drain();
    EXPECT_EQ(refusal, ScanIOOutcome::workerBudgetExhausted);
    // Refusing the second call must not answer or end the first one.
    EXPECT_FALSE(answer);

    if (expected == ScanIOOutcome::timedOut) {
      clock_.advance(10s);
    } else {
      stop.request_stop();
    }
    EXPECT_FALSE(answer) << "never answered inside the call that ended it";
    callerQueue.drain();
    EXPECT_EQ(answer, expected);

    hung.finish();  // the abandoned call gives its permit back and is not answered again
    EXPECT_FALSE(hung.activeWhenReleased);
    // Zero tasks means that the late value posted no second answer.
    EXPECT_EQ(callerQueue.drain(), 0U);
  }
}

// The caller gave up on the call and its clock is gone by the time the call comes back and beats:
// nothing may read that clock then (AddressSanitizer sees any read).
TEST_F(ScanIOBrokerTest, AnAbandonedCallNeverReadsTheClockAgain) {
  auto clock = std::make_unique<ManualClock>();
  auto broker = std::make_unique<ScanIOBroker>(ScanIOPolicy::protectedTimeout(1), *clock);
  std::latch started{1};
  std::latch release{1};
  Semaphore returned;
  std::atomic<bool> activeWhenReleased{true};
  BackgroundCall<ScanIOResult<int>> call([&](std::stop_token stop) {
    return broker->perform(stop, [&] { returned.signal(); }, [&](const ScanIOControl& control) {
      started.count_down();
      release.wait();
      control.sendHeartbeat();
      activeWhenReleased = control.active();
      return 1;
    });
  });
  started.wait();
  clock->advance(1s);
  // The background call uses the broker, so it must have returned before the broker is destroyed.
  EXPECT_EQ(call.get().outcome(), ScanIOOutcome::timedOut);
  // The broker refers to the clock and goes first. Destroying it must not wait for the stuck
  // operation, which is released only afterwards; such a wait would never end.
  broker.reset();
  clock.reset();
  release.count_down();
  returned.wait();
  EXPECT_FALSE(activeWhenReleased);
}

}  // namespace
}  // namespace quorrel

namespace quorrel {
namespace {

// A cancellation that finds the answer being handed over returns only once it is, so its caller
// may drop the reply queue as soon as its stop returns.
TEST(ScanIOResultSignalTest, ACancellationReturnsOnlyOnceADeliveryUnderWayIsDone) {
  std::latch entered(1);
  std::latch release(1);
  // A shared counter numbers the two events. If the cancellation waits, the delivery gets 1 and
  // the cancellation 2; if it returned early, the numbers would be swapped and the last check
  // would fail.
  std::atomic<int> order = 0;
  int delivered = 0;
  auto signal = std::make_shared<ScanIOResultSignal<int>>([&](ScanIOResult<int>) {
    entered.count_down();
    release.wait();
    delivered = ++order;
  });
  std::thread worker([&] { signal->deliver(ScanIOResult<int>::withValue(7)); });
  // The cancellation may start only when the delivery is inside its callback; an earlier one could
  // win and leave nothing to wait for.
  entered.wait();
  std::atomic<int> cancelled = 0;
  std::thread canceller([&] {
    signal->cancel();
    cancelled = ++order;
  });
  // A cancellation that does not wait returns at once: a moment shows it (never a false failure).
  for (int tries = 0; tries < 100 && cancelled == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  release.count_down();
  worker.join();
  canceller.join();
  EXPECT_LT(delivered, cancelled.load());
}

}  // namespace
}  // namespace quorrel
