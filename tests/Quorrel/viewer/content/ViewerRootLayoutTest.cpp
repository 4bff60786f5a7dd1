/*
 * Checks the layout rules of the viewer's root as plain functions of their arguments, with no
 * widget or model: how a height is split, when the content accepts input, and which kind replaces
 * the heatmap.
 */
#include "Quorrel/viewer/content/ViewerRootLayout.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

TEST(ViewerRootLayoutTest, ThePaneTakesThirtyPercentBetweenItsBoundsAndTheRowTheRest) {
  struct Case {
    double available;
    ViewerRootLayout::SplitHeights expected;
  };
  // The pane is 30% of the height, held between 190 and 300, and the list is the pane less 34. For
  // 500, 30% is 150, so the pane is raised to 190 and the row gets 310. For 300 the row would get
  // 110 but stays at 280, so pane and row together (470) exceed the height available.
  for (const Case& row : {
           Case{1000, {.pane = 300, .list = 266, .row = 700}},
           Case{800, {.pane = 240, .list = 206, .row = 560}},
           Case{500, {.pane = 190, .list = 156, .row = 310}},
           Case{2000, {.pane = 300, .list = 266, .row = 1700}},  // the pane stops growing
           Case{300, {.pane = 190, .list = 156, .row = 280}},    // the row keeps its minimum
       }) {
    EXPECT_EQ(ViewerRootLayout::splitHeights(row.available), row.expected) << "H " << row.available;
  }
}

TEST(ViewerRootLayoutTest, AbortedScansAndUnavailableVolumesAreNotInteractive) {
  EXPECT_TRUE(ViewerRootLayout::isInteractive(ViewerScanState::scanning, std::nullopt));
  EXPECT_TRUE(ViewerRootLayout::isInteractive(ViewerScanState::complete, std::nullopt));
  EXPECT_FALSE(ViewerRootLayout::isInteractive(ViewerScanState::aborted, std::nullopt));
  // A volume message is enough to block input, even when the scan itself is complete.
  EXPECT_FALSE(ViewerRootLayout::isInteractive(ViewerScanState::complete, "This volume is no longer being monitored."));
}

TEST(ViewerRootLayoutTest, TheHeatmapFallsBackToTheTreemapOnlyWithoutItsExperiment) {
  EXPECT_EQ(ViewerRootLayout::heatmapFallback(VisualizationKind::heatmap, false), VisualizationKind::treemap);
  EXPECT_EQ(ViewerRootLayout::heatmapFallback(VisualizationKind::heatmap, true), std::nullopt);
  EXPECT_EQ(ViewerRootLayout::heatmapFallback(VisualizationKind::sunburst, false), std::nullopt);
}

}  // namespace
}  // namespace quorrel
