/*
 * Checks when changes to the index are published: by a count of mutations, by a timer loop, and
 * during a scan also by how long the last conversion of the builder took. Mutations are counted
 * against a batch that differs inside and outside a scan, and recording a publication starts that
 * count again. The conversion's cost comes from readings of the clock, so one test uses a clock
 * that moves while it is read. Loops are numbered so that a tick from a stopped one can be told
 * apart.
 */
#include "core/volume/actor/VolumePublicationCadence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// As the tests below show, outside a scan the loop period is 500 ms and the batch 3 mutations; in
// a scan without a cadence of its own they are 10 s and 2.
const PublishPolicy cadencePolicy{500ms, 3, 10s, 2};

// A clock that moves on by `step` at each reading while stepping, so that a conversion of the
// scan builder seems to cost one step.
class SteppingClock final : public Clock {
 public:
  TimePoint now() const override {
    const TimePoint reading = current;
    if (stepping) {
      current += step;
    }
    return reading;
  }
  // Drops the task without running it, so this clock suits only tests that start no loop.
  DelayedTask schedule(TimePoint, Task) override { return {}; }
  bool sleepUntil(TimePoint, std::stop_token) override { return true; }

  // Mutable because now() is const in the interface but has to advance the time.
  mutable TimePoint current{};
  Duration step = 10ms;
  bool stepping = false;
};

ScanBuilder cadenceBuilder() {
  return ScanBuilder("/r", std::nullopt, nullptr, HardlinkID{1, 1}, FilesystemMetadataCapturePolicy::disabled());
}

TEST(VolumePublicationCadenceTest, MutationsArePublishedByTheBatchOfTheirPhase) {
  ManualClock clock;
  VolumePublicationCadence cadence(clock, cadencePolicy);
  cadence.advanceIndexVersion();
  EXPECT_TRUE(cadence.hasUnpublishedVersion());
  EXPECT_FALSE(cadence.countMutation(false));
  EXPECT_FALSE(cadence.countMutation(false));
  EXPECT_TRUE(cadence.countMutation(false));
  cadence.recordPublished();
  EXPECT_EQ(cadence.lastPublishedVersion(), 1U);
  EXPECT_FALSE(cadence.hasUnpublishedVersion());
  EXPECT_FALSE(cadence.hasUnpublishedMutations());
  EXPECT_FALSE(cadence.countMutation(true));
  EXPECT_TRUE(cadence.countMutation(true)) << "the scan's batch";
  EXPECT_TRUE(cadence.hasUnpublishedMutations());
}

TEST(VolumePublicationCadenceTest, AConversionHoldsScanPublicationsBackInProportionToItsCost) {
  SteppingClock clock;
  VolumePublicationCadence cadence(clock, cadencePolicy);
  ASSERT_TRUE(cadence.setScanCadence(ScanPublishCadence::make(100ms, 0.02)));
  EXPECT_FALSE(cadence.setScanCadence(ScanPublishCadence::make(100ms, 0.02)));
  EXPECT_EQ(cadence.loopPeriod(true), 100ms);

  ScanBuilder builder = cadenceBuilder();
  // Stepping is on only around the conversion, so its start and end readings lie 10 ms apart and
  // the checks that follow do not move the time.
  clock.stepping = true;
  (void)cadence.convert(builder, false);
  clock.stepping = false;
  // A share of 0.02 means 10 ms / 0.02 = 500 ms between publications, which outweighs the
  // cadence's minimum of 100 ms.
  EXPECT_EQ(cadence.loopPeriod(true), 500ms) << "fifty times the conversion's 10 ms";
  EXPECT_EQ(cadence.loopPeriod(false), 500ms);
  // now() steps after it has taken its reading, so the time last returned is one step behind
  // current.
  const Clock::TimePoint converted = clock.current - clock.step;  // the reading that ended it
  (void)cadence.countMutation(true);
  EXPECT_FALSE(cadence.countMutation(true)) << "the batch is full but the pacing waits";
  clock.current = converted + 499ms;
  EXPECT_FALSE(cadence.countMutation(true));
  clock.current = converted + 500ms;
  EXPECT_TRUE(cadence.countMutation(true));
  EXPECT_TRUE(cadence.countMutation(false)) << "outside a scan only the batch counts";

  ASSERT_TRUE(cadence.setScanCadence(std::nullopt));
  EXPECT_EQ(cadence.loopPeriod(true), 10s);
  clock.stepping = true;
  (void)cadence.convert(builder, true);
  clock.stepping = false;
  ASSERT_TRUE(cadence.setScanCadence(ScanPublishCadence::make(1ms, 0.5)));
  // The conversion again cost 10 ms, and 10 ms / 0.5 = 20 ms is above the 1 ms minimum. Once the
  // pacing is reset, only that minimum is left.
  EXPECT_EQ(cadence.loopPeriod(true), 20ms) << "a cadence set later paces the last conversion";
  cadence.resetAdaptivePacing();
  EXPECT_EQ(cadence.loopPeriod(true), 1ms);
}

TEST(VolumePublicationCadenceTest, TheLoopTicksOncePerPeriodAndAStoppedLoopsTickIsStale) {
  ManualClock clock;
  VolumePublicationCadence cadence(clock, cadencePolicy);
  std::vector<std::uint64_t> ticks;
  const VolumePublicationCadence::TickWhenDue tick = [&](std::uint64_t loop) { ticks.push_back(loop); };
  cadence.startLoop(false, tick);
  clock.advance(499ms);
  EXPECT_TRUE(ticks.empty());
  clock.advance(1ms);
  ASSERT_EQ(ticks.size(), 1U);
  EXPECT_TRUE(cadence.isCurrentLoop(ticks[0]));

  // Starting a loop replaces the earlier one, and in a scan without a cadence its period is 10 s;
  // the advance below would therefore reach its tick had stopLoop not cancelled the timer.
  cadence.startLoop(true, tick);
  cadence.stopLoop();
  EXPECT_FALSE(cadence.isCurrentLoop(ticks[0]));
  clock.advance(10s);
  EXPECT_EQ(ticks.size(), 1U) << "the stopped loop's timer was cancelled";
}

}  // namespace
}  // namespace quorrel
