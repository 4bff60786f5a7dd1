/*
 * Runs the SystemLoadReadings functions against fixture files, the live /proc/stat and the running
 * process. Readers of ticks answer with an empty optional when the file is missing or unusable,
 * whereas thermal state and power mode fall back to nominal and false. The affinity test changes
 * its own thread's processor mask and puts it back.
 */
#include "platform/load/SystemLoadReadings.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include "tests/TestDataDirectory.h"

namespace quorrel {
namespace {

std::string loadFixture(const std::string& name) { return std::string(QUORREL_TEST_DATA_DIR) + "/platform/load/" + name; }

TEST(SystemLoadReadingsTest, ProcessCPUTimeIsReadAndNeverGoesBackwards) {
  const std::optional<double> first = SystemLoadReadings::processCPUSeconds();
  ASSERT_TRUE(first.has_value());
  // Volatile keeps the compiler from dropping the loop, so processor time is really spent between
  // the two readings.
  volatile double sink = 0;
  for (int i = 0; i < 200000; ++i) {
    sink = sink + i;
  }
  // A failed second reading becomes -1 and so fails the comparison, instead of passing unnoticed.
  EXPECT_GE(SystemLoadReadings::processCPUSeconds().value_or(-1), *first);
}

TEST(SystemLoadReadingsTest, HostTicksComeFromTheAggregateLineCutTo32Bits) {
  // user 2^32 + 4; irq and softirq count as system, iowait as idle.
  EXPECT_EQ(SystemLoadReadings::hostCPUTicks(loadFixture("proc-stat-wide")),
            (HostCPUTicks{.user = 4, .system = 211, .idle = 3040, .nice = 10}));
  EXPECT_TRUE(SystemLoadReadings::hostCPUTicks("/proc/stat").has_value());
  for (const char* absent : {"proc-stat-short", "proc-stat-no-aggregate", "proc-stat-garbled", "missing"}) {
    EXPECT_FALSE(SystemLoadReadings::hostCPUTicks(loadFixture(absent)).has_value()) << absent;
  }
}

TEST(SystemLoadReadingsTest, HostTicksOfSomeProcessorsAddUpTheirOwnLines) {
  const std::string stat = loadFixture("proc-stat-cpus");
  EXPECT_EQ(SystemLoadReadings::hostCPUTicks(stat, std::vector<int>{0, 1}),
            (HostCPUTicks{.user = 300, .system = 310, .idle = 3050, .nice = 30}));
  // None of them listed (or their lines past the processors' block): the whole machine's.
  EXPECT_EQ(SystemLoadReadings::hostCPUTicks(stat, std::vector<int>{7}),
            (HostCPUTicks{.user = 1000, .system = 1000, .idle = 10000, .nice = 100}));
  // An empty list selects no processor and, like a list with no match, gives the whole machine's
  // ticks.
  EXPECT_EQ(SystemLoadReadings::hostCPUTicks(stat, std::vector<int>{}), SystemLoadReadings::hostCPUTicks(stat));
}

TEST(SystemLoadReadingsTest, RunnableProcessorsFollowTheAffinity) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
  int first = 0;
  // Finds the lowest processor this thread may use; it need not be 0, for example in a container
  // limited to others. The mask just read has at least one bit set, so the loop ends.
  while (!CPU_ISSET(first, &original)) {
    ++first;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  const std::optional<std::vector<int>> pinned = SystemLoadReadings::runnableCPUs();
  // The old mask is restored before any expectation is checked, so later tests on this thread
  // don't stay pinned to one processor.
  sched_setaffinity(0, sizeof(original), &original);
  if (sysconf(_SC_NPROCESSORS_ONLN) > 1) {
    EXPECT_EQ(pinned, std::vector<int>{first});
  } else {
    EXPECT_EQ(pinned, std::nullopt);  // one processor: it may run on all of them
  }
}

TEST(SystemLoadReadingsTest, ThermalStateIsTheHottestZoneAgainstItsTripPoints) {
  const std::pair<const char*, ThermalState> cases[] = {
      {"thermal-hot", ThermalState::serious},   {"thermal-critical", ThermalState::critical},
      {"thermal-cool", ThermalState::nominal},  {"thermal-garbled", ThermalState::nominal},
      {"thermal-empty", ThermalState::nominal}, {"missing", ThermalState::nominal},
  };
  // A garbled, empty or missing directory reads as nominal, so a machine without usable sensors
  // never counts as hot.
  for (const auto& [fixture, expected] : cases) {
    EXPECT_EQ(SystemLoadReadings::thermalState(loadFixture(fixture)), expected) << fixture;
  }
}

TEST(SystemLoadReadingsTest, LowPowerModeFollowsThePlatformProfile) {
  EXPECT_TRUE(SystemLoadReadings::isLowPowerModeEnabled(loadFixture("profile-low-power")));
  EXPECT_FALSE(SystemLoadReadings::isLowPowerModeEnabled(loadFixture("profile-balanced")));
  EXPECT_FALSE(SystemLoadReadings::isLowPowerModeEnabled(loadFixture("missing")));
}

}  // namespace
}  // namespace quorrel
