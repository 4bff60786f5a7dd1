/*
 * Checks how a folder path is cut into segments, how a move between two folders is planned as an
 * immediate change, a settle or a walk, and how the animator plays that plan. The first two parts
 * call plain functions over tables of cases. The walk tests drive a PathChainAnimator by hand: its
 * work waits on a MainQueue and its delays on a ManualClock, so a walk moves on as a test drains
 * the one and advances the other. Whatever the animator shows is recorded with the clock time and
 * compared.
 */
#include "Quorrel/viewer/browsers/PathChain.h"
#include "Quorrel/viewer/browsers/PathChainAnimator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

TEST(PathChainTest, SegmentsRunFromTheRootDownToTheCurrentFolder) {
  struct Case {
    std::string root;
    std::string current;
    std::optional<std::string> rootLabel;
    std::vector<PathChainSegment> segments;
  };
  // A trailing slash on the root stays in that segment's path but not in its label, while doubled
  // or trailing slashes in the current path vanish. The root matches by whole components: /rx/y is
  // not below /r, so it becomes one segment labelled with its full path.
  const std::vector<Case> cases{
      {"/r", "/r", "Disk", {{"Disk", "/r"}}},
      {"/", "/Users/a", "/ (box)", {{"/ (box)", "/"}, {"Users", "/Users"}, {"a", "/Users/a"}}},
      {"/", "/Users", std::nullopt, {{"/", "/"}, {"Users", "/Users"}}},
      {"/data/r/", "/data/r/x/y", std::nullopt, {{"r", "/data/r/"}, {"x", "/data/r/x"}, {"y", "/data/r/x/y"}}},
      {"/r", "/r//x///y/", std::nullopt, {{"r", "/r"}, {"x", "/r/x"}, {"y", "/r/x/y"}}},
      {"/r", "/rx/y", std::nullopt, {{"r", "/r"}, {"/rx/y", "/rx/y"}}},
      {"/r", "/elsewhere", std::nullopt, {{"r", "/r"}, {"/elsewhere", "/elsewhere"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathChainSegments(c.root, c.current, c.rootLabel), c.segments) << c.root << " " << c.current;
  }
  const PathChainSegment users{"Users", "/Users"};
  EXPECT_EQ(pathChainSegmentHelpText(users, false), "Select and jump side pane to /Users");
  EXPECT_EQ(pathChainSegmentHelpText(users, true), "Select /Users");
  EXPECT_EQ(pathChainSegmentAccessibilityLabel(users, false), "Select and jump to Users");
  EXPECT_EQ(pathChainSegmentAccessibilityLabel(users, true), "Select current: Users");
}

TEST(PathChainTest, PlansJumpSettleOrWalk) {
  // The defaults must leave animation on with a positive delay, or the settle and step cases below
  // would come out immediate.
  const PathChainAnimationSettings standard;
  struct Case {
    const char* label;
    std::string from;
    std::string to;
    PathChainAnimationSettings settings;
    PathChainTransition transition;
    std::vector<std::string> steps;
  };
  // The steps leave out the starting folder: /r/a/b to /r/c climbs through /r/a to the shared
  // parent /r, then goes down to /r/c. A distance of one or zero settles with no steps.
  const std::vector<Case> cases{
      {"turned off", "/r/a/b", "/r/c", {false, 100, false}, PathChainTransition::immediate, {}},
      {"reduce motion", "/r/a/b", "/r/c", {true, 100, true}, PathChainTransition::immediate, {}},
      {"no delay", "/r/a/b", "/r/c", {true, 0, false}, PathChainTransition::immediate, {}},
      {"one step up", "/r/a/b", "/r/a", standard, PathChainTransition::settle, {}},
      {"same folder", "/r/a", "/r/a", standard, PathChainTransition::settle, {}},
      {"across", "/r/a/b", "/r/c", standard, PathChainTransition::step, {"/r/a", "/r", "/r/c"}},
      {"down two", "/r/a", "/r/a/b/c", standard, PathChainTransition::step, {"/r/a/b", "/r/a/b/c"}},
  };
  for (const Case& c : cases) {
    const auto plan = planPathChainAnimation(c.from, c.to, "/r", c.settings);
    EXPECT_EQ(plan.transition, c.transition) << c.label;
    EXPECT_EQ(plan.steps, c.steps) << c.label;
    EXPECT_EQ(plan.target, c.to) << c.label;
  }
}

struct PathChainShown {
  std::string path;
  PathChainTransition transition;
  Clock::Duration at;
  friend bool operator==(const PathChainShown&, const PathChainShown&) = default;
};

class PathChainWalkTest : public ::testing::Test {
 protected:
  // Runs the queue and the clock until the walk rests.
  void settle() {
    // The condition drains again only if the clock call returned true, so the drain after the loop
    // covers the case where it returned false.
    do {
      queue.drain();
    } while (clock.advanceUntilIdle(1s) && queue.drain() > 0);
    queue.drain();
  }

  // The animator is built with the clock and the queue and its callback writes to shown, so these
  // three come first: members are built in this order and destroyed in reverse.
  ManualClock clock;
  MainQueue queue;
  std::vector<PathChainShown> shown;
  PathChainAnimator animator{clock, queue, [this](const std::string& path, PathChainTransition transition) {
                               shown.push_back({path, transition, clock.now().time_since_epoch()});
                             }};
};

TEST_F(PathChainWalkTest, WalksThroughTheCommonAncestorOneStepPerDelay) {
  animator.appear("/r/a/b");
  animator.animateChain("/r/a/b", "/r/c", "/r", {});
  EXPECT_EQ(animator.displayedPath(), "/r/a/b") << "the walk starts on the queue's next turn";
  settle();
  const std::vector<PathChainShown> expected{{"/r/a/b", PathChainTransition::immediate, 0ms},
                                             {"/r/a", PathChainTransition::step, 0ms},
                                             {"/r", PathChainTransition::step, 100ms},
                                             {"/r/c", PathChainTransition::step, 200ms}};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(clock.now().time_since_epoch(), 300ms) << "the walk rests one delay after its last step";
  EXPECT_FALSE(animator.isWalking());
}

TEST_F(PathChainWalkTest, AnInterruptedWalkRestartsFromTheShownPath) {
  animator.appear("/r/a/b/c");
  animator.animateChain("/r/a/b/c", "/r/x", "/r", {});
  // This drain shows /r/a/b at 0 ms, and the one after the delay shows /r/a, with /r and /r/x
  // still to come.
  queue.drain();
  clock.advance(100ms);
  queue.drain();
  ASSERT_EQ(animator.displayedPath(), "/r/a");
  // The stated start, /r/x, was never shown. The animator plans from the displayed /r/a instead; a
  // walk from /r/x would have passed through /r first.
  animator.animateChain("/r/x", "/r/a/y", "/r", {});
  settle();
  std::vector<std::string> paths;
  for (const auto& entry : shown) {
    paths.push_back(entry.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/r/a/b/c", "/r/a/b", "/r/a", "/r/a/y"}))
      << "/r/a/y is one step from the shown /r/a, so the chain settles there without walking";
  EXPECT_EQ(shown.back().transition, PathChainTransition::settle);
  EXPECT_EQ(animator.chainPath("/r/a/y"), "/r/a/y");
}

TEST_F(PathChainWalkTest, AStoppedWalkShowsNothingMore) {
  animator.appear("/r/a/b");
  animator.animateChain("/r/a/b", "/r/c/d", "/r", {});
  queue.drain();
  // One drain has shown the first step alone. Without the stop, settle would carry the walk on to
  // /r/c/d.
  animator.stop();
  settle();
  EXPECT_EQ(animator.displayedPath(), "/r/a");
  EXPECT_FALSE(animator.isWalking());
}

}  // namespace
}  // namespace quorrel
