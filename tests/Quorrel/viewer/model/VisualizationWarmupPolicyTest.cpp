/*
 * Checks the fixed order in which kinds are warmed and the round-robin choice made from that
 * order. The policy keeps nothing between calls but a public cursor, so each table row sets the
 * cursor, calls next repeatedly and compares both the answers and the cursor left behind.
 */
#include "Quorrel/viewer/model/VisualizationWarmupPolicy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using WarmKind = VisualizationKind;

TEST(VisualizationWarmupPolicyTest, OrdersTheKindsThatCanBeWarmed) {
  // Both flags off leaves three kinds. Both on appends heatmap and growth at the end, so the first
  // three keep their indexes and turns.
  EXPECT_EQ(VisualizationWarmupPolicy::order(false, false),
            (std::vector<WarmKind>{WarmKind::treemap, WarmKind::sunburst, WarmKind::leaderboard}));
  EXPECT_EQ(VisualizationWarmupPolicy::order(true, true),
            (std::vector<WarmKind>{WarmKind::treemap, WarmKind::sunburst, WarmKind::leaderboard, WarmKind::heatmap, WarmKind::growth}));
}

// Each case asks repeatedly (taking the choice or not) and lists the answers and the cursor after.
TEST(VisualizationWarmupPolicyTest, TakesTurnsSkippingTheKindShownAndWarmOnes) {
  const std::vector<WarmKind> three{WarmKind::treemap, WarmKind::sunburst, WarmKind::leaderboard};
  struct Case {
    std::string name;
    std::vector<WarmKind> order;
    WarmKind active;
    std::set<WarmKind> warm;
    std::size_t cursor;
    bool take;
    std::vector<std::optional<WarmKind>> answers;
    std::size_t cursorAfter;
  };
  // A taken choice moves the cursor one past the chosen index, wrapping at the end. In the first
  // row index 0 is the shown treemap, so sunburst at 1 is taken (cursor 2), then leaderboard at 2
  // (cursor 0), then sunburst again (cursor 2). When no kind qualifies the cursor stays put.
  const std::vector<Case> cases = {
      {"turns, none warm", three, WarmKind::treemap, {}, 0, true,
       {WarmKind::sunburst, WarmKind::leaderboard, WarmKind::sunburst}, 2},
      {"asking only moves nothing", three, WarmKind::treemap, {}, 0, false, {WarmKind::sunburst, WarmKind::sunburst}, 0},
      {"warm ones skipped", three, WarmKind::sunburst, {WarmKind::leaderboard}, 2, true, {WarmKind::treemap, WarmKind::treemap}, 1},
      {"every other kind warm", three, WarmKind::treemap, {WarmKind::sunburst, WarmKind::leaderboard}, 1, true, {std::nullopt}, 1},
      {"only the kind shown", {WarmKind::treemap}, WarmKind::treemap, {}, 0, true, {std::nullopt}, 0},
      {"nothing to warm", {}, WarmKind::treemap, {}, 0, true, {std::nullopt}, 0},
      {"shown kind not in the order", three, WarmKind::columns, {WarmKind::treemap}, 0, true, {WarmKind::sunburst, WarmKind::leaderboard},
       0},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    VisualizationWarmupPolicy policy{testCase.cursor};
    std::vector<std::optional<WarmKind>> answers;
    for (std::size_t ask = 0; ask < testCase.answers.size(); ++ask) {
      // The warm set is not updated between asks, so a kind already taken can come round again.
      answers.push_back(policy.next(testCase.order, testCase.active,
                                    [&](WarmKind kind) { return testCase.warm.contains(kind); }, testCase.take));
    }
    EXPECT_EQ(answers, testCase.answers);
    EXPECT_EQ(policy.cursor, testCase.cursorAfter);
  }
}

}  // namespace
}  // namespace quorrel
