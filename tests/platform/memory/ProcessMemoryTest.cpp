/*
 * Checks memory accounting on fixed texts and pressure reporting on a clock moved by hand. The
 * first two tests feed literal kernel-style texts to the parsing functions, so their results do
 * not depend on the machine. The last test drives a monitor whose level comes from a local
 * variable, and a report counts once the queue has been drained.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/memory/MemoryPressureMonitor.h"
#include "platform/memory/ProcessMemory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(ProcessMemoryTest, FootprintCountsAnonymousSharedAndSwappedMemory) {
  const std::string status =
      "Name:\tquorrel\nVmRSS:\t  9000 kB\nRssAnon:\t  1000 kB\nRssFile:\t  7000 kB\nRssShmem:\t  200 kB\n"
      "VmSwap:\t  30 kB\n";
  // That is 1230 kB, or 1259520 bytes; VmRSS and RssFile are present but stay out of the sum.
  EXPECT_EQ(footprintBytesFromProcStatus(status), (1000 + 200 + 30) * 1024);
  EXPECT_EQ(footprintBytesFromProcStatus("RssAnon: 4 kB\n"), 4096) << "missing parts count as nothing";
  // RssAnonymous begins with RssAnon, yet a field name has to match in full, so this text has no
  // usable counter.
  EXPECT_FALSE(footprintBytesFromProcStatus("VmRSS: 4 kB\nRssAnonymous: 5 kB\n"));
  EXPECT_FALSE(procKilobyteField("MemTotal: lots\n", "MemTotal"));

  const std::optional<ProcessMemorySnapshot> now = readProcessMemory();
  ASSERT_TRUE(now);
  EXPECT_GT(now->usedBytes, 0);
  EXPECT_GT(now->totalSystemBytes, now->usedBytes);
}

TEST(ProcessMemoryTest, PressureLevelFromStallsAndAvailableMemory) {
  struct Case {
    std::optional<std::string> pressure;
    std::string memInfo;
    MemoryPressureLevel expected;
  };
  const std::string calm = "some avg10=0.50 avg60=0.10 avg300=0.00 total=1\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n";
  const std::string plenty = "MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 500 kB\n";
  // Either source can raise the level alone. With calm stalls, 90 of 1000 kB available (9%) is a
  // warning, and 40 of 1000 (4%) is critical even without a pressure text. A missing MemAvailable
  // line raises nothing.
  const std::vector<Case> cases{
      {calm, plenty, MemoryPressureLevel::normal},
      {std::nullopt, plenty, MemoryPressureLevel::normal},
      {"some avg10=12.00 avg60=1 avg300=0 total=5\nfull avg10=1.00 avg60=0 avg300=0 total=1\n", plenty,
       MemoryPressureLevel::warning},
      {"some avg10=40.00 avg60=1 avg300=0 total=5\nfull avg10=15.00 avg60=0 avg300=0 total=1\n", plenty,
       MemoryPressureLevel::critical},
      {calm, "MemTotal: 1000 kB\nMemAvailable: 90 kB\n", MemoryPressureLevel::warning},
      {std::nullopt, "MemTotal: 1000 kB\nMemAvailable: 40 kB\n", MemoryPressureLevel::critical},
      {std::nullopt, "MemTotal: 1000 kB\n", MemoryPressureLevel::normal},
  };
  for (const Case& tested : cases) {
    // The view borrows the string held by the case, which outlives the call.
    const std::optional<std::string_view> pressure =
        tested.pressure ? std::optional<std::string_view>(*tested.pressure) : std::nullopt;
    EXPECT_EQ(memoryPressureLevel(pressure, tested.memInfo), tested.expected) << tested.memInfo;
  }
}

TEST(ProcessMemoryTest, MonitorReportsEachRiseOnceAndNothingAfterStop) {
  ManualClock clock;
  MainQueue queue;
  MemoryPressureLevel level = MemoryPressureLevel::normal;
  std::vector<MemoryPressureLevel> reported;
  // The level is captured by reference, so a change to the variable is seen at the next poll.
  MemoryPressureMonitor monitor(clock, [&] { return level; });
  monitor.start(queue, [&](MemoryPressureLevel seen) { reported.push_back(seen); });
  // The clock must move before the queue is drained: the advance makes the poll due, and the drain
  // runs what it posted.
  const auto poll = [&] {
    clock.advance(MemoryPressureMonitor::pollInterval);
    queue.drain();
  };
  poll();
  level = MemoryPressureLevel::warning;
  poll();
  poll();
  level = MemoryPressureLevel::critical;
  poll();
  // The fall is not reported itself, but it makes the next critical level a rise again. The six
  // polls see normal, warning, warning, critical, normal and critical, which gives three reports.
  level = MemoryPressureLevel::normal;
  poll();
  level = MemoryPressureLevel::critical;
  poll();
  EXPECT_EQ(reported, (std::vector<MemoryPressureLevel>{MemoryPressureLevel::warning, MemoryPressureLevel::critical,
                                                        MemoryPressureLevel::critical}));
  monitor.stop();
  // A fall followed by a rise would add a fourth report if the monitor were still polling.
  level = MemoryPressureLevel::normal;
  poll();
  level = MemoryPressureLevel::critical;
  poll();
  EXPECT_EQ(reported.size(), 3u);
}

}  // namespace
}  // namespace quorrel
