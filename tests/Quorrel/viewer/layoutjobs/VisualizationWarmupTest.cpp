/*
 * Drives the background warm-up of visualizations on a manual clock and records which kinds it
 * warms, in what order and after what wait. Stub layouts publish a render to the model at once, so
 * a step completes without a real engine and the model's bookkeeping shows the result. Scheduling
 * starts a wait, advancing the clock runs the step, and the next step then waits in its turn until
 * no cold kind is left. Cancelling drops the pending wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/layoutjobs/VisualizationWarmup.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using quorrel::testing::ViewerModelHarness;
using WarmKind = VisualizationKind;

// A warm-up whose treemap and sunburst "layouts" publish a picture of the tree shown at once and
// note the colouring they were asked for.
class VisualizationWarmupTest : public ::testing::Test {
 protected:
  // The complete scan, the adopted snapshot at version 1 and the context with size and scale are
  // put in place before a test calls schedule. The absent growth baseline keeps growth out of the
  // turn.
  void SetUp() override {
    model->pacing().setFlushInterval(1s);
    model->scanState = ViewerScanState::complete;
    model->growthBaseline().showForTesting({.availability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::absent)});
    model->navigation().zoom(std::string(ViewerModelHarness::root));
    model->adoptSnapshot(ViewerModelHarness::tree(3), 1);
    warmup.context = VisualizationWarmupContext{{800, 600}, 2, {}};
  }
  // The model is stopped first, and only then is the remaining background work drained, while the
  // harness and its queue still exist.
  void TearDown() override {
    model->stop();
    settleBackgroundWork(harness.queue);
  }

  const std::vector<WarmKind>& warmed() const { return model->requestBookkeeping.visualizationWarmupKindsForTesting; }

  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);
  std::vector<VisualizationColoring> sunburstColourings;
  // Declared after the harness, the model and the colouring list because its initializer uses the
  // first two and its callbacks write to the third. Members are built in declaration order and
  // destroyed in reverse, so the warm-up goes first.
  VisualizationWarmup warmup{
      *model, harness.queue, harness.settings, harness.clock,
      {[this](const VisualizationColoring&, TreemapRequestPriority, double, double, double) {
         ViewerTreemapRender render;
         // The render carries the version of the snapshot held now, which marks it as belonging to
         // the current tree. The optional is read unchecked, so a snapshot must have been adopted
         // before a layout is asked for.
         render.key.indexVersion = *model->snapshotIndexVersion;
         model->setTreemapRender(render);
       },
       [this](const VisualizationColoring& coloring, TreemapRequestPriority, double, double, double) {
         sunburstColourings.push_back(coloring);
         ViewerSunburstRender render;
         render.key.indexVersion = *model->snapshotIndexVersion;
         model->setSunburstRender(render);
       }}};
};

TEST_F(VisualizationWarmupTest, WarmsEachKindNotShownOncePerTreeInTurn) {
  warmup.schedule();
  // Six seconds are more steps than there are kinds to warm, so a kind warmed twice for one tree
  // would show up in the list.
  for (int step = 0; step < 6; ++step) {
    harness.advance(1s);
  }
  EXPECT_EQ(warmed(), (std::vector<WarmKind>{WarmKind::sunburst, WarmKind::leaderboard})) << "Growth has no starting scan";
  EXPECT_FALSE(model->requestBookkeeping.visualizationWarmupTask) << "nothing left: no step waits";
  warmup.schedule();
  EXPECT_FALSE(model->requestBookkeeping.visualizationWarmupTask);

  // A new version makes the warmed kinds cold again. The turn resumes after the leaderboard, so
  // the newly enabled heatmap comes before the sunburst instead of the order starting over.
  model->adoptSnapshot(ViewerModelHarness::tree(4), 2);
  SettingsStore::setHeatmapVisualizationEnabled(true, *harness.settings);
  warmup.schedule();
  for (int step = 0; step < 6; ++step) {
    harness.advance(1s);
  }
  EXPECT_EQ(warmed(), (std::vector<WarmKind>{WarmKind::sunburst, WarmKind::leaderboard, WarmKind::heatmap, WarmKind::sunburst,
                                         WarmKind::leaderboard}))
      << "the turn goes on from where it stopped";
  EXPECT_EQ(model->requestBookkeeping.visualizationWarmupVersions.at(WarmKind::sunburst), 2u);
}

TEST_F(VisualizationWarmupTest, WaitsTheFlushIntervalOrNineTimesTheLastStep) {
  const struct {
    double lastStep;
    ViewerViewModel::Duration delay;
  } cases[] = {{0.25, 2250ms}, {0.05, 1s}};
  // The wait is the larger of the flush interval and nine times the last step: 0.25 s gives 2250
  // ms, but 0.05 s gives only 450 ms, so the 1 s interval applies.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.lastStep);
    model->requestBookkeeping.lastVisualizationWarmupDuration = testCase.lastStep;
    // Without this the second case would find the sunburst published by the first one, still at
    // the current version. Setting the cursor to 0 then puts the sunburst first in turn again.
    model->setSunburstRender(std::nullopt);
    model->requestBookkeeping.visualizationWarmupPolicy.cursor = 0;
    warmup.schedule();
    // Stopping one millisecond short and then adding it pins the delay exactly, from both sides.
    harness.advance(testCase.delay - 1ms);
    EXPECT_TRUE(sunburstColourings.empty());
    harness.advance(1ms);
    EXPECT_EQ(sunburstColourings.size(), 1u);
    // Once a step has run, the next kind is already waiting; cancelling keeps that wait from
    // running into the next case.
    warmup.cancel();
    sunburstColourings.clear();
  }
}

TEST_F(VisualizationWarmupTest, AChangedRefreshRateStartsTheWaitAnew) {
  warmup.schedule();
  harness.advance(900ms);
  warmup.cancel();
  model->pacing().setFlushInterval(2s);
  warmup.schedule();
  // By now 2800 ms have passed since the first schedule but only 1900 ms since the second. An
  // empty list shows that the 900 ms already waited are not credited to the new 2 s interval.
  harness.advance(1900ms);
  EXPECT_TRUE(warmed().empty());
  harness.advance(100ms);
  EXPECT_EQ(warmed(), (std::vector<WarmKind>{WarmKind::sunburst}));
}

TEST_F(VisualizationWarmupTest, AskedSunburstsUseAColouringTheSunburstDraws) {
  warmup.context->coloring.semanticColorMode = SemanticColorMode::growthDelta;
  model->navigation().setActiveVisualization(WarmKind::sunburst);
  // This request runs at once, without the clock being advanced, unlike a scheduled step. Growth
  // colouring is replaced by file kind on the way to the sunburst layout.
  warmup.refreshActiveVisualization(TreemapRequestPriority::interactive);
  ASSERT_EQ(sunburstColourings.size(), 1u);
  EXPECT_EQ(sunburstColourings.front().semanticColorMode, SemanticColorMode::fileKind);
}

TEST_F(VisualizationWarmupTest, GrowthIsWarmWithoutAStartingScanAndColdOnceOneIsAvailable) {
  // With no baseline, absent or failed, there is nothing to prepare for growth, so it counts as
  // warm and the turn passes over it. Only an available baseline makes it cold.
  EXPECT_TRUE(warmup.isWarm(WarmKind::growth, 1));
  model->growthBaseline().showForTesting({.availability = GrowthBaselineAvailability::of(GrowthBaselineAvailability::State::failed)});
  EXPECT_TRUE(warmup.isWarm(WarmKind::growth, 1));
  model->growthBaseline().showForTesting({.availability = GrowthBaselineAvailability::available({})});
  EXPECT_FALSE(warmup.isWarm(WarmKind::growth, 1));
}

}  // namespace
}  // namespace quorrel
