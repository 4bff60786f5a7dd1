#include "core/volume/recovery/SampledRecoveryScanThrottle.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using std::chrono::milliseconds;

constexpr HostCPUTicks kIdleHostStart{.user = 0, .system = 0, .idle = 0, .nice = 0};

// A throttle on a manual clock whose samples come from a script the test fills.
struct ThrottleRig {
  ManualClock clock;
  std::deque<RecoveryScanResourceCounters> samples;
  int sampleCount = 0;
  SampledRecoveryScanThrottle throttle{milliseconds(250), std::chrono::seconds(5), clock,
                                       [this](const ThreadCPUTally&) {
                                         ++sampleCount;
                                         RecoveryScanResourceCounters next = samples.front();
                                         if (samples.size() > 1) {
                                           samples.pop_front();
                                         }
                                         return next;
                                       },
                                       [](Clock::Duration, std::stop_token) {}};

  // The delay of each request, one per sample interval.
  std::vector<int> delaysInMilliseconds(int requests) {
    std::vector<int> delays;
    for (int i = 0; i < requests; ++i) {
      delays.push_back(static_cast<int>(std::chrono::duration_cast<milliseconds>(throttle.nextDelay()).count()));
      clock.advance(milliseconds(250));
    }
    return delays;
  }
};

// Process CPU that grows by `load` CPU seconds per 0.25 s sample, on an otherwise calm machine.
std::deque<RecoveryScanResourceCounters> processLoadSamples(double load, int count) {
  std::deque<RecoveryScanResourceCounters> samples;
  for (int i = 0; i < count; ++i) {
    samples.push_back({.processCPUSeconds = load * 0.25 * i});
  }
  return samples;
}

// The same, of which the paced scans took `pacedLoad` CPU seconds per second.
std::deque<RecoveryScanResourceCounters> processLoadSamples(double load, double pacedLoad, int count) {
  std::deque<RecoveryScanResourceCounters> samples = processLoadSamples(load, count);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i].pacedScanCPUSeconds = pacedLoad * 0.25 * static_cast<double>(i);
  }
  return samples;
}

// Host ticks whose busy share between two samples is `busy` (per 100 ticks), of which the paced
// scans took `pacedSeconds` of processor time each time.
std::deque<RecoveryScanResourceCounters> hostLoadSamples(std::vector<int> busyPerHundred, HostCPUTicks start,
                                                         double pacedSeconds = 0) {
  std::deque<RecoveryScanResourceCounters> samples{{.hostCPUTicks = start}};
  HostCPUTicks ticks = start;
  for (int busy : busyPerHundred) {
    ticks.user += static_cast<std::uint32_t>(busy);
    ticks.idle += static_cast<std::uint32_t>(100 - busy);
    samples.push_back({.hostCPUTicks = ticks,
                       .pacedScanCPUSeconds = pacedSeconds * static_cast<double>(samples.size())});
  }
  return samples;
}

TEST(SampledRecoveryScanThrottleTest, LevelsFollowTheSignalsOverSamples) {
  struct Case {
    const char* name;
    std::deque<RecoveryScanResourceCounters> samples;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"calm", {{}}, {0, 0, 0}},
      {"low power settles at one step", {{.isLowPowerModeEnabled = true}}, {5, 5, 5}},
      {"process load 1.2 climbs to 40 ms and stays", processLoadSamples(1.2, 6), {0, 5, 15, 40, 40, 40}},
      {"serious heat jumps to 250 ms on the first sample",
       {{.thermalPressure = RecoveryScanThermalPressure::serious}},
       {250, 250}},
      {"critical heat jumps to 500 ms", {{.thermalPressure = RecoveryScanThermalPressure::critical}}, {500}},
      {"fair heat climbs one step per sample", {{.thermalPressure = RecoveryScanThermalPressure::fair}}, {5, 15, 15}},
      // 99 % busy: straight to the top; then idle: one step down per two calmer samples.
      {"saturated host then idle",
       hostLoadSamples({99, 0, 0, 0, 0, 0}, kIdleHostStart),
       {0, 500, 500, 250, 250, 100, 100}},
      {"wrapped tick counters still give the load",
       hostLoadSamples({99}, {.user = 0xFFFFFFF0U, .system = 0, .idle = 0xFFFFFFFFU, .nice = 0}),
       {0, 500}},
      {"identical tick samples give no host load", {{.hostCPUTicks = kIdleHostStart}}, {0, 0, 0}},
      // A walk on several threads: its own processor time is no reason to slow it down, the
      // rest of the app's work is.
      {"the paced scans' own load is left out", processLoadSamples(3.0, 2.9, 4), {0, 0, 0, 0}},
      {"the app's other work still counts", processLoadSamples(3.2, 2.0, 5), {0, 5, 15, 40, 40}},
      // 99 of 100 ticks busy, 90 of them the paced scans' (0.9 s at 100 ticks a second).
      {"the host's load leaves out the paced scans' ticks",
       hostLoadSamples({99, 99, 99}, kIdleHostStart, 0.9 * 100 / SystemLoadReadings::hostTicksPerSecond()),
       {0, 0, 0, 0}},
      {"the rest of the machine still counts",
       hostLoadSamples({99, 99}, kIdleHostStart, 0.05 * 100 / SystemLoadReadings::hostTicksPerSecond()),
       {0, 5, 15}},
      {"process time going backwards gives no load",
       {{.processCPUSeconds = 10.0}, {.processCPUSeconds = 1.0}, {.processCPUSeconds = 1.0}},
       {0, 0, 0}},
  };
  for (const Case& testCase : cases) {
    ThrottleRig rig;
    rig.samples = testCase.samples;
    EXPECT_EQ(rig.delaysInMilliseconds(static_cast<int>(testCase.expected.size())), testCase.expected) << testCase.name;
  }
}

TEST(SampledRecoveryScanThrottleTest, RequestsWithinTheSampleIntervalTakeNoSample) {
  ThrottleRig rig;
  rig.samples = {{.isLowPowerModeEnabled = true}};
  EXPECT_EQ(rig.throttle.nextDelay(), milliseconds(5));
  rig.clock.advance(milliseconds(100));
  EXPECT_EQ(rig.throttle.nextDelay(), milliseconds(5));
  EXPECT_EQ(rig.sampleCount, 1);
}

TEST(SampledRecoveryScanThrottleTest, AnIdlePauseForgetsThePressure) {
  ThrottleRig rig;
  rig.samples = {{.thermalPressure = RecoveryScanThermalPressure::critical}, {}};
  EXPECT_EQ(rig.throttle.nextDelay(), milliseconds(500));
  rig.clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(rig.throttle.nextDelay(), milliseconds(0));
  EXPECT_EQ(rig.throttle.policy(), RecoveryScanBackoffPolicy{});
}

// The app worked hard between two recoveries a second apart: that is no load of the second one's
// time, which starts its loads afresh; within the sample intervals, loads count as ever.
TEST(SampledRecoveryScanThrottleTest, AGapInRequestsStartsTheLoadsAfresh) {
  ThrottleRig rig;
  rig.samples = {{.processCPUSeconds = 0}, {.processCPUSeconds = 3.0}, {.processCPUSeconds = 3.0},
                 {.processCPUSeconds = 3.5}, {.processCPUSeconds = 4.0}};
  EXPECT_EQ(rig.throttle.nextDelay(), milliseconds(0));
  rig.clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(rig.delaysInMilliseconds(4), (std::vector<int>{0, 0, 5, 15})) << "2 CPU-s/s once both samples are the recovery's";
}

// A recovery that starts soon after another one's last request takes its loads from its own start:
// the other's last sample is older, and its window holds whatever ran between the two.
TEST(SampledRecoveryScanThrottleTest, AScanStartingStartsTheLoadsAfresh) {
  ThrottleRig rig;
  rig.samples = {{.processCPUSeconds = 0}, {.processCPUSeconds = 3.0}, {.processCPUSeconds = 3.0},
                 {.processCPUSeconds = 3.5}, {.processCPUSeconds = 4.0}};
  EXPECT_EQ(rig.throttle.nextDelay(), milliseconds(0));
  rig.clock.advance(milliseconds(200));
  EXPECT_EQ(rig.throttle.nextDelay(), milliseconds(0)) << "the first recovery's last request";
  rig.clock.advance(milliseconds(100));
  rig.throttle.pacedScanStarts();
  EXPECT_EQ(rig.delaysInMilliseconds(4), (std::vector<int>{0, 0, 5, 15}));
}

// A saturated host holds the longest pause: requests that far apart, pause included, are no gap.
TEST(SampledRecoveryScanThrottleTest, TheLongestPauseIsNoGap) {
  ThrottleRig rig;
  rig.samples = hostLoadSamples({99, 99, 99, 99}, kIdleHostStart);
  std::vector<int> delays;
  for (int request = 0; request < 5; ++request) {
    const auto delay = rig.throttle.nextDelay();
    delays.push_back(static_cast<int>(std::chrono::duration_cast<milliseconds>(delay).count()));
    rig.clock.advance(delay + milliseconds(250));
  }
  EXPECT_EQ(delays, (std::vector<int>{0, 500, 500, 500, 500}));
}

TEST(SampledRecoveryScanThrottleTest, TargetLevelIsTheHighestSignal) {
  using P = RecoveryScanThermalPressure;
  EXPECT_EQ(RecoveryScanBackoffPolicy::targetLevel(2.0, 0.80, P::nominal, true), 5);
  EXPECT_EQ(RecoveryScanBackoffPolicy::targetLevel(0.5, 0.92, P::fair, false), 5);
  EXPECT_EQ(RecoveryScanBackoffPolicy::targetLevel(std::nullopt, 0.85, P::nominal, false), 4);
  EXPECT_EQ(RecoveryScanBackoffPolicy::targetLevel(0.75, std::nullopt, P::nominal, false), 2);
  EXPECT_EQ(RecoveryScanBackoffPolicy::targetLevel(std::nullopt, std::nullopt, P::nominal, false), 0);
}

}  // namespace
}  // namespace quorrel
