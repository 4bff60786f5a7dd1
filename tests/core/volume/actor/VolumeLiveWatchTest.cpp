/*
 * Drives the watch directly, with a hand-moved clock where time matters and null sources instead
 * of real ones, so no test waits on the system. It pins down four behaviours: the rolling
 * telemetry window, the one awaited probe, the event ID a watch starts from, and work held back
 * while a source starts. Sources are told apart by the generation that attachSource returns, which
 * lets late calls from an older source be ignored.
 */
#include "core/volume/actor/VolumeLiveWatch.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(VolumeLiveWatchTest, TelemetryCoversTheLastMinuteSinceTheWatchStarted) {
  ManualClock clock;
  VolumeLiveWatch watch;
  EXPECT_FALSE(watch.performanceSnapshot(clock.now())) << "no watch has started";
  watch.restartTelemetry(clock.now(), true);
  watch.recordWork(clock.now(), 500ms, 3, 2);
  clock.advance(30s);
  watch.recordWork(clock.now(), 1500ms, 1, 1);

  // Both batches lie inside the window here: 3 + 1 events, 2 + 1 changed paths, and 500 ms + 1500
  // ms of handler time, so 2 s of work over the 30 s since the restart.
  std::optional<WatchPerformanceSnapshot> snapshot = watch.performanceSnapshot(clock.now());
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->batchesReceived, 2);
  EXPECT_EQ(snapshot->eventsReceived, 4);
  EXPECT_EQ(snapshot->changedPathsApplied, 3);
  EXPECT_DOUBLE_EQ(snapshot->windowSeconds, 30) << "the watch is younger than the window";
  EXPECT_DOUBLE_EQ(snapshot->handlerUtilizationPercent, 2.0 / 30 * 100);

  // The clock now stands at 70 s, so the 60 s window reaches back to 10 s: the batch at 0 s is out
  // and the one at 30 s is still in.
  clock.advance(40s);
  snapshot = watch.performanceSnapshot(clock.now());
  EXPECT_EQ(snapshot->batchesReceived, 1) << "the first batch left the window";
  EXPECT_DOUBLE_EQ(snapshot->windowSeconds, 60);

  watch.restartTelemetry(clock.now(), false);
  EXPECT_EQ(watch.performanceSnapshot(clock.now())->batchesReceived, 1) << "a new source keeps the samples";
  // No time has passed since the restart, yet the window reads 1 s, so the utilization is not
  // divided by zero.
  EXPECT_DOUBLE_EQ(watch.performanceSnapshot(clock.now())->windowSeconds, 1) << "but the window starts again";
}

TEST(VolumeLiveWatchTest, TheProbeIsDisarmedByItsEventAndTimesOutOnceOtherwise) {
  ManualClock clock;
  VolumeLiveWatch watch;
  int timeouts = 0;
  watch.awaitProbe(1);
  EXPECT_TRUE(watch.observeProbe()) << "an event before the timeout started still counts";
  EXPECT_FALSE(watch.awaitsProbe(1));
  EXPECT_FALSE(watch.observeProbe()) << "a second event finds nothing awaited";

  watch.awaitProbe(2);
  // The watch takes ownership of the delayed task, which is how observing the event can cancel it
  // before the 5 s are up.
  watch.startProbeTimeout(clock.scheduleAfter(5s, [&] { timeouts += 1; }));
  EXPECT_TRUE(watch.observeProbe());
  clock.advance(5s);
  EXPECT_EQ(timeouts, 0) << "its timeout was cancelled";
  EXPECT_FALSE(watch.takeTimedOutProbe(2));

  watch.awaitProbe(3);
  EXPECT_FALSE(watch.takeTimedOutProbe(2)) << "an older probe's timeout";
  EXPECT_TRUE(watch.takeTimedOutProbe(3));
  EXPECT_FALSE(watch.takeTimedOutProbe(3));
}

TEST(VolumeLiveWatchTest, DetachingTheSourceEndsItsConsumerAndADeferredWatchStartsWhereItWasTurnedOn) {
  VolumeLiveWatch watch;
  const std::uint64_t first = watch.attachSource(nullptr);
  EXPECT_TRUE(watch.isCurrentConsumer(first));
  (void)watch.detachSource();
  EXPECT_FALSE(watch.isCurrentConsumer(first));
  EXPECT_FALSE(watch.isCurrentConsumer(watch.attachSource(nullptr) - 1));

  EXPECT_EQ(watch.takeStartEventID(), std::nullopt);
  watch.setFirstScanStartEventID(10);
  EXPECT_EQ(watch.takeStartEventID(), 10U);
  // A deferral overrides the first scan's ID and is used up by the take that returns it; the 10
  // set above survives, as the last take shows.
  watch.deferUntilScanTree(42);
  EXPECT_TRUE(watch.isDeferred());
  EXPECT_EQ(watch.takeStartEventID(), 42U);
  EXPECT_FALSE(watch.isDeferred());
  watch.deferUntilScanTree(43);
  watch.cancelDeferral();
  EXPECT_EQ(watch.takeStartEventID(), 10U);
}

TEST(VolumeLiveWatchTest, WorkWaitsForAStartingSourceUntilItStartedOrIsDetached) {
  VolumeLiveWatch watch;
  int ran = 0;
  watch.whenSourceStarted([&] { ran += 1; });
  EXPECT_EQ(ran, 1) << "nothing starting: the work runs at once";

  std::uint64_t generation = watch.attachSource(nullptr);
  watch.beginSourceStart();
  watch.whenSourceStarted([&] { ran += 1; });
  // Start reports carry a generation, so one from an earlier source must not release work that
  // waits for the current one.
  watch.sourceStarted(generation - 1);
  EXPECT_EQ(ran, 1) << "an older source's start";
  watch.sourceStarted(generation);
  EXPECT_EQ(ran, 2);
  watch.whenSourceStarted([&] { ran += 1; });
  EXPECT_EQ(ran, 3) << "started: the work runs at once";

  generation = watch.attachSource(nullptr);
  watch.beginSourceStart();
  watch.whenSourceStarted([&] { ran += 1; });
  (void)watch.detachSource();
  EXPECT_EQ(ran, 4) << "a source detached before it started releases the work";
  // The detach already ran the work, so a late start report for that generation must not run it a
  // second time.
  watch.sourceStarted(generation);
  EXPECT_EQ(ran, 4);
}

}  // namespace
}  // namespace quorrel
