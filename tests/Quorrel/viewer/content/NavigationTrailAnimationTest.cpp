/*
 * Runs NavigationTrailAnimation on a hand-driven clock and queue, so that a walk between two
 * folders moves on only when a test lets it. The trail reports a change through a callback, and
 * the fixture then records the displayed path. Separate cases cover the jumps without a walk and
 * how the motion settings are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewer/content/NavigationTrailAnimation.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

struct NavigationTrailFixture : ::testing::Test {
  // Every folder the trail shows, one turn of the queue and `step` of the clock at a time.
  std::vector<std::string> walk(std::chrono::milliseconds step, int turns) {
    // Draining before the clock moves lets queued work run at the old time. The last drain
    // delivers what the final advance made due.
    for (int turn = 0; turn < turns; ++turn) {
      queue.drain();
      clock.advance(step);
    }
    queue.drain();
    // This is the whole record so far, not just this call's part, so a second walk lists the
    // earlier folders again.
    return shown;
  }

  ManualClock clock;
  MainQueue queue;
  std::vector<std::string> shown;
  // Declared last, so it is destroyed before the clock, the queue and the list that its callback
  // uses.
  NavigationTrailAnimation trail{clock, queue, [this] { shown.push_back(trail.displayedPath()); }};
};

TEST_F(NavigationTrailFixture, WalksThroughTheCommonAncestorOneStepPerDelay) {
  trail.appear("/R/a/b/c");
  shown.clear();
  // From c the trail climbs to the shared /R/a, then goes down through d to e. The braces hold the
  // enabled flag and the delay in milliseconds.
  trail.currentChanged("/R/a/b/c", "/R/a/d/e", "/R", {true, 100});
  // The first step does not wait for the delay: after 99 ms it has been shown, and the second is
  // not yet due.
  EXPECT_EQ(walk(std::chrono::milliseconds(99), 1), std::vector<std::string>{"/R/a/b"});
  EXPECT_EQ(walk(std::chrono::milliseconds(100), 4),
            (std::vector<std::string>{"/R/a/b", "/R/a", "/R/a/d", "/R/a/d/e"}));
}

TEST_F(NavigationTrailFixture, OneLevelOrNoMotionJumps) {
  trail.appear("/R/a");
  trail.currentChanged("/R/a", "/R/a/b", "/R", {true, 100});
  // Read without draining the queue, so a jump must take effect inside currentChanged itself.
  EXPECT_EQ(trail.displayedPath(), "/R/a/b");
  trail.currentChanged("/R/a/b", "/R/x/y/z", "/R", {true, 0});
  EXPECT_EQ(trail.displayedPath(), "/R/x/y/z");
  trail.currentChanged("/R/x/y/z", "/R", "/R", {false, 100});
  EXPECT_EQ(trail.displayedPath(), "/R");
  EXPECT_FALSE(trail.isWalking());
}

TEST(NavigationTrailMotion, StoredDelaysOutsideTheRangeReadAsTheDefault) {
  const auto settings = UserDefaults::open("trail-motion", {});
  const std::string key(settings::chainAnimationStepDelayMilliseconds.key);
  // Zero is a valid delay and stays 0. Numbers out of range and values of the wrong type both read
  // as 100.
  const std::vector<std::pair<DefaultsValue, std::int64_t>> cases{
      {DefaultsValue(std::int64_t{301}), 100}, {DefaultsValue(std::int64_t{-1}), 100},
      {DefaultsValue(std::string("fast")), 100}, {DefaultsValue(std::int64_t{0}), 0},
      {DefaultsValue(std::int64_t{250}), 250}};
  for (const auto& [stored, delay] : cases) {
    settings->set(key, stored);
    EXPECT_EQ(NavigationTrailAnimation::motionOf(*settings, false).stepDelayMilliseconds, delay) << delay;
  }
  // The last case left 250 stored, so the 0 comes from the second argument overriding the setting.
  EXPECT_EQ(NavigationTrailAnimation::motionOf(*settings, true).stepDelayMilliseconds, 0);
  settings->set(std::string(settings::chainAnimationEnabled.key), DefaultsValue(false));
  EXPECT_FALSE(NavigationTrailAnimation::motionOf(*settings, false).enabled);
}

}  // namespace
}  // namespace quorrel
