/*
 * Checks four helpers of the volume actor one at a time, without starting an actor or a scan. Time
 * comes from a clock moved by hand or is passed in as plain durations and time points, so each
 * limit can be met exactly. The deadline test counts callbacks through a small recorder, the
 * overlay tests feed fences to one object between its begin and end, and the cadence and gate
 * tests compare inputs with results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/volume/actor/InitialScanMutationOverlay.h"
#include "core/volume/actor/ScanPublishCadence.h"
#include "core/volume/actor/ScanStatusDeliveryGate.h"
#include "core/volume/actor/TaskCompletionDeadline.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// Both callbacks capture this, so a race must stay where it was built until its callbacks are
// done. Each scenario builds a new one, so advancing one clock cannot fire another scenario's
// deadline.
struct DeadlineRace {
  ManualClock clock;
  std::shared_ptr<TaskCompletion> work = std::make_shared<TaskCompletion>();
  // Empty until one side has answered, which keeps "no answer yet" apart from the answer false.
  std::optional<bool> answer;
  int answers = 0;
  int lateActions = 0;

  void wait(Clock::Duration timeout) {
    TaskCompletionDeadline::wait(work, timeout, clock, [this] { lateActions += 1; },
                                 [this](bool inTime) {
                                   answer = inTime;
                                   answers += 1;
                                 });
  }
};

TEST(TaskCompletionDeadlineTest, TheFirstSideToArriveAnswersOnceAndOnlyALateFinishRunsTheLateAction) {
  DeadlineRace inTime;
  inTime.wait(5s);
  inTime.work->finish();
  inTime.clock.advance(5s);
  EXPECT_EQ(inTime.answer, true);
  EXPECT_EQ(inTime.answers, 1);
  EXPECT_EQ(inTime.lateActions, 0);

  DeadlineRace late;
  late.wait(5s);
  // One millisecond short of the 5 s limit nothing has been answered; the next 1 ms reaches the
  // limit exactly and gives false.
  late.clock.advance(4999ms);
  EXPECT_FALSE(late.answer);
  late.clock.advance(1ms);
  EXPECT_EQ(late.answer, false);
  late.work->finish();
  // A repeated finish must add nothing: the late action still counts 1.
  late.work->finish();
  EXPECT_EQ(late.answers, 1);
  EXPECT_EQ(late.lateActions, 1);

  DeadlineRace alreadyDone;
  alreadyDone.work->finish();
  // The work is finished and the timeout is zero, so both sides are ready at once; the finished
  // work has to win.
  alreadyDone.wait(0s);
  alreadyDone.clock.advance(0s);
  EXPECT_EQ(alreadyDone.answer, true);
  EXPECT_EQ(alreadyDone.answers, 1);
}

TEST(InitialScanMutationOverlayTest, FencesCoverTheirPathOrWhatLiesBelowIt) {
  InitialScanMutationOverlay overlay(std::nullopt, 1 << 20);
  overlay.recordFence("/a/b", true, false);
  EXPECT_FALSE(overlay.isFenced("/a/b")) << "inactive: nothing recorded";
  overlay.begin(1);
  overlay.recordFence("/a/b", true, false);
  overlay.recordFence("/x", true, true);
  overlay.recordFence("/x", true, true);
  struct Case {
    const char* path;
    bool fenced;
  };
  // The third argument of recordFence decides whether a fence reaches below its path: it does for
  // /x, not for /a/b. /xy shares the letters of /x but is a sibling, so a bare prefix match would
  // be wrong.
  for (const Case& item : {Case{"/a/b", true}, Case{"/a/b/c", false}, Case{"/a", false}, Case{"/x", true},
                           Case{"/x/y/z", true}, Case{"/xy", false}}) {
    EXPECT_EQ(overlay.isFenced(item.path), item.fenced) << item.path;
  }
  EXPECT_EQ(overlay.fenceCount(), 2u);
  // Each fence is charged its path length plus 128, and the repeated /x is charged once: 4 + 128 +
  // 2 + 128 = 262.
  EXPECT_EQ(overlay.estimatedRetainedBytes(), 4 + 128 + 2 + 128);

  overlay.recordFence("/", true, true);
  EXPECT_TRUE(overlay.isFenced("/anything/below"));
  overlay.end();
  EXPECT_FALSE(overlay.isFenced("/a/b"));
}

TEST(InitialScanMutationOverlayTest, AFenceBeyondTheBudgetLatchesRecoveryOnce) {
  // A 100-byte path costs 228, so the first fence fits into 300 while a second would bring the
  // total to 456.
  InitialScanMutationOverlay overlay(std::nullopt, 300);
  overlay.begin(1);
  const std::string first = "/" + std::string(99, 'a');
  const std::string second = "/" + std::string(99, 'b');
  overlay.recordFence(first, true, false);
  EXPECT_FALSE(overlay.recoveryLatched());
  overlay.recordFence(second, true, false);
  overlay.recordFence(second + "c", true, false);
  EXPECT_TRUE(overlay.recoveryLatched());
  EXPECT_EQ(overlay.overflowCount(), 1);
  EXPECT_FALSE(overlay.isFenced(second));
  overlay.recordFence(first, true, true);
  EXPECT_TRUE(overlay.isFenced(first + "/below")) << "an existing fence still merges";
  // Ending the scan keeps the latch readable; the next begin clears it together with the fences.
  overlay.end();
  EXPECT_TRUE(overlay.recoveryLatched());
  overlay.begin(2);
  EXPECT_FALSE(overlay.recoveryLatched());
  EXPECT_EQ(overlay.fenceCount(), 0u);
}

TEST(ScanPublishCadenceTest, TheDelayKeepsConversionsWithinTheirShareOfTime) {
  // The delay is the cost divided by the share: 20 ms / 0.02 = 1 s.
  EXPECT_EQ(ScanPublishCadence::publicationDelay(20ms, 0.02), 1s);
  EXPECT_EQ(ScanPublishCadence::publicationDelay(2ms, 0.02), 100ms);
  EXPECT_EQ(ScanPublishCadence::publicationDelay(2ms, 0), 100ms) << "a share of 0 is the default";
  EXPECT_EQ(ScanPublishCadence::publicationDelay(0ns, 0.02), 0ns);
  // Dividing the largest duration by 0.02 would leave the range of the type, so the result stays
  // at the maximum.
  EXPECT_EQ(ScanPublishCadence::publicationDelay(Clock::Duration::max(), 0.02), Clock::Duration::max());
  EXPECT_EQ(ScanPublishCadence::make(250ms, -1).publicationOverheadFraction, 0.02);
  // NaN compares false with every number, so a test for values below zero alone would let it
  // through.
  EXPECT_EQ(ScanPublishCadence::make(250ms, std::nan("")).publicationOverheadFraction, 0.02);
  EXPECT_EQ(ScanPublishCadence::make(250ms, 0.5).publicationOverheadFraction, 0.5);
}

TEST(ScanStatusDeliveryGateTest, DeliversAtMostOncePerWindowUnlessForced) {
  using Decision = ScanStatusDeliveryGate::Decision;
  // A last delivery at the clock's zero point is a real one; only an empty optional means that
  // none was made.
  const Clock::TimePoint start{};
  struct Case {
    std::optional<Clock::TimePoint> last;
    Clock::Duration elapsed;
    bool force;
    bool audience;
    bool pending;
    Decision expected;
  };
  // The forced row also has no audience and a pending delivery, so it shows that force outranks
  // both.
  const Case cases[] = {
      {std::nullopt, 0ms, false, true, false, Decision::deliverNow},  // the first delivery
      {start, 10ms, false, true, false, Decision::deliverLater},      // inside the window
      {start, 10ms, false, true, true, Decision::nothing},            // one is already pending
      {start, 10ms, false, false, false, Decision::nothing},          // nobody to tell
      {start, 10ms, true, false, true, Decision::deliverNow},         // forced
      {start, 100ms, false, true, false, Decision::deliverNow},       // the window has passed
  };
  for (const Case& item : cases) {
    EXPECT_EQ(ScanStatusDeliveryGate::decide(item.last, start + item.elapsed, item.force, item.audience, item.pending),
              item.expected)
        << item.elapsed.count();
  }
}

}  // namespace
}  // namespace quorrel
