/*
 * Formats made-up timing diagnostics and checks the resulting texts: the short item text, the
 * grid, the sample list and the note about missing samples. The cases vary the samples, the
 * required count and the adaptive switch, while the intervals stay fixed.
 */
#include <gtest/gtest.h>

#include "Quorrel/viewer/content/WatchTimingPresentation.h"

namespace quorrel {
namespace {

// The fixed limit of 0.25 s and minimum of 2.0 s appear as "250 ms" and "2.0 s" in grid rows 1 and
// 2.
WatchVisualizationDiagnostics diagnostics(std::vector<double> samples, std::int64_t required, bool adaptive = true) {
  return {.samples = std::move(samples), .requiredSampleCount = required, .visualizationLimitInterval = 0.25,
          .minimumInterval = 2.0, .adaptiveEnabled = adaptive, .effectiveInterval = 2.0};
}

TEST(WatchTimingPresentationTest, NoSamplesYet) {
  const auto shown = WatchTimingPresentation::make(diagnostics({}, 30));
  EXPECT_EQ(shown.itemText, "Watch 0/30");
  EXPECT_EQ(shown.sampleCount, "0/30");
  EXPECT_EQ(shown.grid[0], (std::pair<std::string, std::string>{"Measured average", "Not measured yet"}));
  EXPECT_EQ(shown.grid[1].second, "250 ms");
  EXPECT_EQ(shown.grid[2].second, "2.0 s");
  EXPECT_EQ(shown.grid[4].second, "On");
  EXPECT_TRUE(shown.samples.empty());
}

TEST(WatchTimingPresentationTest, PendingNoteOnlyWhileAdaptiveWaitsForSamples) {
  const auto waiting = WatchTimingPresentation::make(diagnostics({0.1, 0.2, 0.3}, 5));
  ASSERT_TRUE(waiting.pendingSamplesNote);
  EXPECT_EQ(*waiting.pendingSamplesNote,
            "The effective interval uses the slower of the visualization limit and Watch minimum until all 5 samples "
            "are available.");
  EXPECT_FALSE(WatchTimingPresentation::make(diagnostics({0.1, 0.2, 0.3, 0.4, 0.5}, 5)).pendingSamplesNote);
  // One of five samples would still be too few, so it is the switch that removes the note here.
  const auto off = WatchTimingPresentation::make(diagnostics({0.1}, 5, false));
  EXPECT_FALSE(off.pendingSamplesNote);
  EXPECT_EQ(off.grid[4].second, "Off");
}

TEST(WatchTimingPresentationTest, SamplesNewestFirst) {
  // 12.5 ms is shown as 13 ms, while 1.25 s below is shown as 1.2 s: the two units do not round a
  // half the same way.
  const auto one = WatchTimingPresentation::make(diagnostics({0.0125}, 1));
  EXPECT_EQ(one.sampleCount, "1/1");
  EXPECT_EQ(one.samples, (std::vector<std::pair<std::string, std::string>>{{"Latest", "13 ms"}}));
  // Samples come in oldest first, so the last value, 1.25, is "Latest".
  const auto three = WatchTimingPresentation::make(diagnostics({0.1, 0.2, 1.25}, 30));
  EXPECT_EQ(three.samples, (std::vector<std::pair<std::string, std::string>>{
                               {"Latest", "1.2 s"}, {"1 earlier", "200 ms"}, {"2 earlier", "100 ms"}}));
  // The unit is chosen before rounding: 0.9996 s is under a second, so it stays in milliseconds
  // and 999.6 becomes 1000.
  EXPECT_EQ(WatchTimingPresentation::make(diagnostics({0.9996}, 30)).itemText, "Watch 1000 ms avg");
}

}  // namespace
}  // namespace quorrel
