/*
 * Derives the title from a live harness model and checks its texts and its comparing flag. The
 * model is put into a state through its navigation and growth baseline, and VisualizationTitle::of
 * then reads it once. The comparing cases begin from a state that qualifies and alter one thing,
 * so a wrong result points to that one condition.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Quorrel/viewer/content/VisualizationTitle.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;
using Failure = ViewerGrowthBaseline::BaselineFailure;

TEST(VisualizationTitle, NamesTheKindAndTheRoot) {
  ViewerModelHarness harness;
  const auto model = harness.make(false);
  model->navigation().showVisualization(VisualizationKind::leaderboard);
  const VisualizationTitle title = VisualizationTitle::of(*model);
  EXPECT_EQ(title.title, "Largest Files");
  EXPECT_EQ(title.accessibilityLabel, "Largest Files visualization");
  EXPECT_EQ(title.help, "Current visualization: Largest Files");
  EXPECT_EQ(title.subtitle, "Scan root: " + std::string(ViewerModelHarness::root));
  EXPECT_FALSE(title.showsComparing);
  harness.queue.drain();
}

TEST(VisualizationTitle, ComparingShowsOnlyForGrowthWithADateNoResultAndNoComparisonLoadFailure) {
  struct Case {
    std::string name;
    std::function<void(ViewerViewModel&)> change;
    bool comparing;
  };
  // The third case replaces the date with an empty one. The last two differ just in the kind of
  // failure: a failed header load leaves the comparison showing, a failed comparison load ends it.
  const std::vector<Case> cases{
      {"growth with a date", [](ViewerViewModel&) {}, true},
      {"another kind", [](ViewerViewModel& m) { m.navigation().showVisualization(VisualizationKind::treemap); }, false},
      {"no starting scan", [](ViewerViewModel& m) { m.growthBaseline().showForTesting({.baselineDate = std::optional<Timestamp>()}); }, false},
      {"comparison load failed", [](ViewerViewModel& m) { m.growthBaseline().reportBaselineFailure(Failure::comparisonLoad); }, false},
      {"another failure", [](ViewerViewModel& m) { m.growthBaseline().reportBaselineFailure(Failure::headerLoad); }, true},
  };
  for (const Case& each : cases) {
    // A new harness and model for each case, so that a reported failure or a changed kind does not
    // reach the next one.
    ViewerModelHarness harness;
    const auto model = harness.make(false);
    model->navigation().showVisualization(VisualizationKind::growth);
    model->growthBaseline().showForTesting({.baselineDate = Timestamp(std::chrono::seconds(1'600'000'000))});
    each.change(*model);
    EXPECT_EQ(VisualizationTitle::of(*model).showsComparing, each.comparing) << each.name;
    // Runs the work still queued while the model and harness exist, before the loop destroys them.
    harness.queue.drain();
  }
}

}  // namespace
}  // namespace quorrel
