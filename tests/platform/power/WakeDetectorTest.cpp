/*
 * Drives a WakeDetector with a hand-advanced clock and a settable total of time slept, so that
 * polls and sleeps happen on demand.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/dispatch/ManualClock.h"
#include "platform/power/WakeDetector.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(WakeDetectorTest, ReportsEachSleepOnceAndNothingAfterItEnds) {
  ManualClock clock;
  std::atomic<std::chrono::nanoseconds> slept{100s};
  int wakes = 0;
  auto detector = std::make_unique<WakeDetector>(clock, [&] { ++wakes; }, [&] { return slept.load(); });
  clock.advance(WakeDetector::pollInterval);
  EXPECT_EQ(wakes, 0);
  slept = 101s;  // a second of drift is no sleep
  clock.advance(WakeDetector::pollInterval);
  EXPECT_EQ(wakes, 0);
  // The total jumps by 299 s, which is one sleep; the second poll sees the same 400 s and must not
  // report it again.
  slept = 400s;
  clock.advance(WakeDetector::pollInterval);
  clock.advance(WakeDetector::pollInterval);
  EXPECT_EQ(wakes, 1);
  detector.reset();
  slept = 900s;
  clock.advance(WakeDetector::pollInterval);
  EXPECT_EQ(wakes, 1);
  EXPECT_GE(WakeDetector::sleptSoFar(), 0ns);
}

}  // namespace
}  // namespace quorrel
