/*
 * Checks when the app gives up memory held by scans and which scans go first. The static selection
 * functions are tested on plain lists. The governor itself runs on a manual clock, with its
 * switch, memory reading, pressure level and relief handler supplied by a fixture. Both the memory
 * check and a pressure event end in the relief handler, and a five-minute wait after a relief
 * holds back all but critical pressure. Once started, timers drive both paths through the main
 * queue, so the tests drain it after moving the clock.
 */
#include "Quorrel/diagnostics/ScanMemoryGovernor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kGovernorTestGiB = std::int64_t{1} << 30;

Clock::TimePoint governorTestHour(int hour) { return Clock::TimePoint(std::chrono::hours(hour)); }

TEST(ScanMemoryGovernorSelectionTest, ThresholdFollowsInstalledMemoryBetweenOneAndFiveGiB) {
  // The threshold is a tenth of the installed memory, held between 1 and 5 GiB: 8 GiB would give
  // 0.8 and is raised to 1, 16 GiB gives 1.6, and 64 GiB would give 6.4 and is lowered to 5. An
  // unknown size of 0 gets the lower bound.
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases{
      {8 * kGovernorTestGiB, kGovernorTestGiB},          {10 * kGovernorTestGiB, kGovernorTestGiB},
      {16 * kGovernorTestGiB, 16 * kGovernorTestGiB / 10}, {50 * kGovernorTestGiB, 5 * kGovernorTestGiB},
      {64 * kGovernorTestGiB, 5 * kGovernorTestGiB},     {0, kGovernorTestGiB},
  };
  for (const auto& [installed, threshold] : cases) {
    EXPECT_EQ(ScanMemoryGovernor::highMemoryThreshold(installed), threshold) << installed;
  }
}

TEST(ScanMemoryGovernorSelectionTest, SelectionsTakeTheLeastRecentlyUsedFirst) {
  // "/é" precomposed and "/e" + U+0301 are one path; equal dates order by the composed form, so
  // "/e\u0301" sorts with "/é", after "/f".
  const std::vector<ScanMemoryRetentionCandidate> candidates{
      {"/c", governorTestHour(3), 5 * kGovernorTestGiB},
      {"/e\u0301", governorTestHour(1), 3 * kGovernorTestGiB},
      {"/f", governorTestHour(1), 4 * kGovernorTestGiB},
      {"/d", governorTestHour(4), std::nullopt},
  };
  // /f and /e + U+0301 share hour 1, so the path decides. The paths come back in the spelling they
  // were given, not in the composed form used for ordering.
  EXPECT_EQ(ScanMemoryGovernor::allCandidates(candidates),
            (std::vector<std::string>{"/f", "/e\u0301", "/c", "/d"}));
  EXPECT_EQ(ScanMemoryGovernor::oldestCandidate(candidates), std::vector<std::string>{"/f"});
  EXPECT_TRUE(ScanMemoryGovernor::oldestCandidate({}).empty());

  struct Case {
    std::int64_t limit;
    std::vector<std::string> released;
  };
  // The limit is how many scans may stay: of four, a limit of 2 releases the two oldest. Zero and
  // negative limits release all, and a limit above the count releases none.
  for (const Case& tested : std::vector<Case>{{2, {"/f", "/e\u0301"}}, {0, {"/f", "/e\u0301", "/c", "/d"}},
                                              {-1, {"/f", "/e\u0301", "/c", "/d"}}, {10, {}}}) {
    EXPECT_EQ(ScanMemoryGovernor::candidatesBeyondRetentionLimit(candidates, tested.limit), tested.released)
        << tested.limit;
  }

  // Footprint 6 GiB against a 5 GiB threshold: 2 GiB over the target of 4, which the oldest covers.
  EXPECT_EQ(ScanMemoryGovernor::candidatesForHighMemory(candidates, 6 * kGovernorTestGiB, 64 * kGovernorTestGiB),
            std::vector<std::string>{"/f"});
  EXPECT_EQ(ScanMemoryGovernor::candidatesForHighMemory(candidates, 0, 64 * kGovernorTestGiB),
            std::vector<std::string>{"/f"})
      << "below the target the oldest still goes";
  // 20 GiB is 16 over the target of 4. The estimates of /f, /e + U+0301 and /c add up to 4 + 3 + 5
  // = 12, so the walk goes on to /d, which has none.
  EXPECT_EQ(ScanMemoryGovernor::candidatesForHighMemory(candidates, 20 * kGovernorTestGiB, 64 * kGovernorTestGiB),
            (std::vector<std::string>{"/f", "/e\u0301", "/c", "/d"}))
      << "the walk ends after a candidate without an estimate";
  EXPECT_TRUE(ScanMemoryGovernor::candidatesForHighMemory({}, 6 * kGovernorTestGiB, 0).empty());
}

TEST(ScanMemoryGovernorSelectionTest, SummaryGivesTheFootprintAsAShareOfInstalledMemory) {
  EXPECT_EQ(ScanMemoryGovernor::memoryUsageSummary(3 * kGovernorTestGiB / 2, 16 * kGovernorTestGiB),
            "Quorrel is using 1.5 GB, 9.4% of 16 GB system RAM.");
  // With no installed memory to divide by, the share reads 0.0%.
  EXPECT_EQ(ScanMemoryGovernor::memoryUsageSummary(200 << 20, 0), "Quorrel is using 200 MB, 0.0% of Zero KB system RAM.");
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(ScanMemoryGovernor::memoryUsageSummary(huge, huge), ScanMemoryGovernor::memoryUsageSummary(largest, largest))
      << "counts past the signed range show as its largest";
}

// A governor on a manual clock whose switch, reading and relief the test controls.
struct ScanMemoryGovernorFixture : ::testing::Test {
  ManualClock clock;
  MainQueue mainQueue;
  bool releaseEnabled = true;
  int switchAsked = 0;
  std::optional<ProcessMemorySnapshot> reading = ProcessMemorySnapshot{kGovernorTestGiB, 8 * kGovernorTestGiB};
  std::vector<ScanMemoryReliefTrigger::Kind> reliefs;
  // Atomic because the monitor's callback reads it while the test changes it, possibly from
  // another thread.
  std::atomic<MemoryPressureLevel> pressure = MemoryPressureLevel::normal;
  // Asking the switch is counted as well as answered, so a test can tell a check that was skipped
  // from one that ran and found nothing to do.
  std::shared_ptr<ScanMemoryGovernor> governor = ScanMemoryGovernor::make(
      clock, mainQueue,
      {.automaticReleaseEnabled = [this] { return ++switchAsked, releaseEnabled; },
       .memoryReader = [this] { return reading; },
       .reliefHandler =
           [this](const ScanMemoryReliefTrigger& trigger) {
             reliefs.push_back(trigger.kind);
             return true;
           }},
      [this] { return pressure.load(); });

  // Moves the clock on and runs what its timers posted to the main queue.
  void advance(Clock::Duration by) {
    clock.advance(by);
    mainQueue.drain();
  }
};

TEST_F(ScanMemoryGovernorFixture, ChecksAtMostOncePerMinuteAndRelievesFromTheThresholdOn) {
  // The fixture's 8 GiB system has a threshold of 1 GiB, so this is the highest footprint that
  // still brings no relief.
  reading->usedBytes = kGovernorTestGiB - 1;
  governor->checkMemory();
  EXPECT_TRUE(reliefs.empty()) << "one byte below the threshold";
  reading->usedBytes = kGovernorTestGiB;
  clock.advance(59s);
  governor->checkMemory();
  EXPECT_EQ(switchAsked, 1) << "under a minute after the last check nothing is even asked";
  clock.advance(1s);
  governor->checkMemory();
  EXPECT_EQ(reliefs, std::vector{ScanMemoryReliefTrigger::Kind::highMemory}) << "exactly the threshold";

  // The clock now stands at 120 s. The minute between checks has passed, but the relief at 60 s is
  // too recent for another check or a warning to act.
  clock.advance(60s);
  governor->checkMemory();
  governor->handlePressure(MemoryPressureLevel::warning);
  EXPECT_EQ(reliefs.size(), 1U) << "within five minutes of a relief";
  governor->handlePressure(MemoryPressureLevel::critical);
  EXPECT_EQ(reliefs.back(), ScanMemoryReliefTrigger::Kind::memoryPressureCritical) << "critical ignores the wait";
  // At 420 s five minutes have passed since the critical relief at 120 s, so a warning acts again.
  clock.advance(300s);
  governor->handlePressure(MemoryPressureLevel::warning);
  EXPECT_EQ(reliefs.back(), ScanMemoryReliefTrigger::Kind::memoryPressureWarning);
}

TEST_F(ScanMemoryGovernorFixture, WithReleaseOffChecksStillCountButNothingIsReleased) {
  releaseEnabled = false;
  governor->checkMemory();
  governor->handlePressure(MemoryPressureLevel::critical);
  releaseEnabled = true;
  clock.advance(30s);
  governor->checkMemory();
  EXPECT_TRUE(reliefs.empty()) << "the skipped check still started the minute";
  // At 60 s the check is due again and the switch is on; the missing reading is what holds the
  // relief back.
  reading.reset();
  clock.advance(30s);
  governor->checkMemory();
  EXPECT_TRUE(reliefs.empty()) << "no reading, no relief";
  // The warning acts at once, so the critical event met with the switch off did not start the
  // five-minute wait.
  governor->handlePressure(MemoryPressureLevel::warning);
  EXPECT_EQ(reliefs, std::vector{ScanMemoryReliefTrigger::Kind::memoryPressureWarning})
      << "pressure acts without a reading";
}

TEST_F(ScanMemoryGovernorFixture, StartedItChecksEachMinuteAndAnswersPressureUntilStopped) {
  reading->usedBytes = 2 * kGovernorTestGiB;
  governor->start();
  // Taken after the first start, so whatever timers it sets are the baseline for the second.
  const std::size_t timers = clock.pendingTaskCount();
  governor->start();
  EXPECT_EQ(clock.pendingTaskCount(), timers) << "a second start adds no timer";
  advance(59s);
  EXPECT_TRUE(reliefs.empty()) << "the first check comes a minute after the start";
  advance(1s);
  EXPECT_EQ(reliefs, std::vector{ScanMemoryReliefTrigger::Kind::highMemory}) << "above the threshold";
  pressure = MemoryPressureLevel::critical;
  // One poll is enough to notice the new level, and critical pressure acts although the last
  // relief was just now.
  advance(MemoryPressureMonitor::pollInterval);
  EXPECT_EQ(reliefs.back(), ScanMemoryReliefTrigger::Kind::memoryPressureCritical);
  const std::size_t before = reliefs.size();
  governor->stop();
  // The level goes down and up again after the stop, so a monitor still running would see a fresh
  // rise to critical. Each 10 min step is also longer than the minute between checks and the
  // five-minute wait, so neither can explain the silence.
  pressure = MemoryPressureLevel::normal;
  advance(10min);
  pressure = MemoryPressureLevel::critical;
  advance(10min);
  EXPECT_EQ(reliefs.size(), before) << "a stopped governor neither checks nor hears the pressure";
}

}  // namespace
}  // namespace quorrel
