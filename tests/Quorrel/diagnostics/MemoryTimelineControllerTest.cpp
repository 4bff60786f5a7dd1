/*
 * Runs the memory timeline controller against clocks the tests move by hand. Timer ticks and scan
 * activity lead to readings, which reach the published snapshot through the main queue, so a test
 * must drain that queue before it looks. The timer clock decides when a sample is due and the wall
 * clock what time it bears, and the two move separately. The tests cover the cadence, the samples
 * and ticks at scan boundaries, switching off, and retention.
 */
#include "Quorrel/diagnostics/MemoryTimelineController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// A controller on a main queue the test drains, a manual timer clock, a wall clock the test
// moves, and a reader that numbers its readings.
struct TimelineControllerFixture : ::testing::Test {
  // The controller is declared last because its callbacks use the members above it: they must
  // exist before it is built and outlive it on destruction.
  MainQueue mainQueue;
  ManualClock clock;
  std::mutex mutex;
  Timestamp wallClock = Timestamp{} + 1000s;
  std::atomic<std::uint64_t> readings = 0;
  std::atomic<bool> readerFails = false;
  MemoryTimelineController controller = makeController({});

  // The braced return builds the controller directly in the caller's object, so nothing has to be
  // copied or moved.
  MemoryTimelineController makeController(MemoryTimelineRecorderConfiguration configuration) {
    return {mainQueue, clock,
            [this] {
              const std::lock_guard lock(mutex);
              return wallClock;
            },
            [this]() -> std::optional<MemoryTimelineMemoryReading> {
              // Counts before deciding whether to fail, so a failed reading uses up a number too.
              // The first reading reports 100 bytes, the second 200, out of a total of 1000.
              const std::uint64_t count = ++readings;
              return readerFails ? std::nullopt : std::optional(MemoryTimelineMemoryReading{count * 100, 1000});
            },
            configuration};
  }

  // Moves the time stamps alone. Timers follow the other clock, so no periodic sample falls due.
  void moveWallClock(Clock::Duration by) {
    const std::lock_guard lock(mutex);
    wallClock += by;
  }
  // Waits (boundedly) until the timeline holds `samples` samples and `ticks` ticks.
  void awaitTimeline(std::size_t samples, std::size_t ticks) {
    // Both counts must match exactly. A failed assertion here leaves just this helper, and the
    // calling test carries on.
    const bool reached = mainQueue.drainUntil(
        [&] { return controller.snapshot->samples.size() == samples && controller.snapshot->scanTicks.size() == ticks; },
        10s);
    ASSERT_TRUE(reached) << "expected " << samples << " samples and " << ticks << " ticks, have "
                         << controller.snapshot->samples.size() << " and " << controller.snapshot->scanTicks.size();
  }
  // Moves both clocks on by `by` and waits for the timeline to hold `samples` samples.
  void advance(Clock::Duration by, std::size_t samples) {
    // The wall clock goes first, so that a sample set off by the timer is stamped with the new
    // time. The number of ticks is expected to stay as it was.
    moveWallClock(by);
    clock.advance(by);
    awaitTimeline(samples, controller.snapshot->scanTicks.size());
  }
  std::vector<std::uint64_t> sequences() const {
    std::vector<std::uint64_t> numbers;
    for (const MemoryTimelineSample& sample : controller.snapshot->samples) {
      numbers.push_back(sample.sequence);
    }
    return numbers;
  }
};

TEST_F(TimelineControllerFixture, SamplesAtOnceThenEverySixSecondsOrTwoWhileAScanIsOpen) {
  int changes = 0;
  const ObservationToken token = controller.objectWillChange.subscribe([&] { ++changes; });
  controller.setCollectionEnabled(true, {});
  awaitTimeline(1, 0);
  EXPECT_EQ(controller.snapshot->samples[0].sequence, 1U);
  EXPECT_EQ(controller.snapshot->samples[0].footprintBytes, 100U);
  advance(6s, 2);

  // Collection is already on, so the set of open scans given here is dropped as well.
  controller.setCollectionEnabled(true, {"ignored"});
  EXPECT_TRUE(controller.openScans().empty()) << "enabling twice changes nothing";

  // The timer clock stands still, so the third sample can come only from the scan starting. The
  // second on the wall clock keeps it apart from the previous sample, since boundaries close
  // together share one.
  moveWallClock(1s);
  controller.recordScanActivity("scan", CompletenessScanLifecycle::inProgress);
  awaitTimeline(3, 1);
  EXPECT_EQ(controller.snapshot->scanTicks[0].edge, MemoryTimelineScanTickEdge::start);
  EXPECT_LE(controller.snapshot->samples.back().recordedAt, controller.snapshot->scanTicks[0].recordedAt)
      << "the boundary sample comes before its tick";
  EXPECT_EQ(controller.samplingInterval(), 2s);
  advance(2s, 4);
  advance(2s, 5);

  // Neither call may leave a mark: the scan is already open, and the other one never was. The
  // counts of one start and one end below would show it.
  controller.recordScanActivity("scan", CompletenessScanLifecycle::inProgress);
  controller.recordScanActivity("never-opened", CompletenessScanLifecycle::complete);
  moveWallClock(1s);
  controller.recordScanActivity("scan", CompletenessScanLifecycle::complete);
  awaitTimeline(6, 2);
  EXPECT_EQ(sequences(), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(controller.samplingInterval(), 6s);
  EXPECT_EQ(controller.scanStartTicks(), 1);
  EXPECT_EQ(controller.scanEndTicks(), 1);
  EXPECT_GE(changes, 7);
}

TEST_F(TimelineControllerFixture, TwoScansStartingTogetherShareOneBoundarySample) {
  // A scan named here counts as open and quickens the cadence, but gets no start tick, as the wait
  // for zero ticks shows.
  controller.setCollectionEnabled(true, {"running"});
  EXPECT_EQ(controller.samplingInterval(), 2s) << "a scan running when collection starts";
  awaitTimeline(1, 0);
  moveWallClock(1s);
  controller.recordScanActivity("a", CompletenessScanLifecycle::inProgress);
  // "b" starts 100 ms after the sample taken for "a", so it adds a tick and no sample: two of
  // each, not three samples.
  moveWallClock(100ms);
  controller.recordScanActivity("b", CompletenessScanLifecycle::inProgress);
  awaitTimeline(2, 2);
  EXPECT_EQ(controller.snapshot->scanTicks[1].id, "b");
}

TEST_F(TimelineControllerFixture, TurningOffForgetsTheTimelineAndNumberingStartsAgain) {
  controller.setCollectionEnabled(true, {});
  awaitTimeline(1, 0);
  readerFails = true;
  advance(6s, 2);
  EXPECT_FALSE(controller.snapshot->samples[1].footprintBytes) << "a failed reading still numbers a sample";
  readerFails = false;
  ASSERT_TRUE(controller.developerDiagnosticsSample());
  // The check above already took developer sample 1, so this second call yields 2.
  EXPECT_EQ(controller.developerDiagnosticsSample()->sequence, 2U);

  controller.setCollectionEnabled(false, {});
  EXPECT_EQ(*controller.snapshot, MemoryTimelineSnapshot{});
  controller.recordScanActivity("scan", CompletenessScanLifecycle::inProgress);
  EXPECT_TRUE(controller.openScans().empty()) << "nothing is marked while off";
  EXPECT_EQ(controller.developerDiagnosticsSample()->sequence, 1U) << "its own counter, restarted";

  moveWallClock(1s);
  controller.setCollectionEnabled(true, {});
  awaitTimeline(1, 0);
  EXPECT_EQ(controller.snapshot->samples[0].sequence, 1U);
  readerFails = true;
  // A failed developer reading returns nothing, unlike the timeline, which keeps a numbered sample
  // without a footprint.
  EXPECT_FALSE(controller.developerDiagnosticsSample());
  EXPECT_EQ(controller.snapshot->samples.size(), 1U) << "the developer reading never enters the timeline";
}

TEST_F(TimelineControllerFixture, ItsConfigurationSetsTheCadenceAndTheRetention) {
  using Seconds = MemoryTimelineRecorderConfiguration::Seconds;
  // In order: the cadence while a scan is open, the cadence otherwise, and how long entries are
  // kept.
  MemoryTimelineController configured = makeController({Seconds(1), Seconds(3), Seconds(10)});
  // The fixture's own wait looks at its default controller, so this one needs a separate wait.
  const auto awaitSamples = [&](std::size_t count) {
    return mainQueue.drainUntil([&] { return configured.snapshot->samples.size() == count; }, 10s);
  };
  configured.setCollectionEnabled(true, {});
  ASSERT_TRUE(awaitSamples(1));
  moveWallClock(3s);
  clock.advance(3s);
  ASSERT_TRUE(awaitSamples(2)) << "the tail cadence is the configured 3 s";

  moveWallClock(1s);
  configured.recordScanActivity("scan", CompletenessScanLifecycle::inProgress);
  ASSERT_TRUE(awaitSamples(3));
  // Twelve steps carry the timeline past the 10 s window, so the start tick, by then 12 s old,
  // must be gone. The loop waits for the newest time stamp and not for a count, because old
  // samples drop out as new ones arrive.
  for (int second = 0; second < 12; ++second) {
    moveWallClock(1s);
    clock.advance(1s);
    ASSERT_TRUE(mainQueue.drainUntil([&] { return configured.snapshot->samples.back().recordedAt == wallClock; }, 10s))
        << "the active cadence is the configured 1 s";
  }
  const Timestamp newest = configured.snapshot->samples.back().recordedAt;
  EXPECT_GE(configured.snapshot->samples.front().recordedAt, newest - 10s) << "nothing older than the retention";
  EXPECT_TRUE(configured.snapshot->scanTicks.empty()) << "the start tick fell out of the 10 s window";
  configured.setCollectionEnabled(false, {});
}

}  // namespace
}  // namespace quorrel
