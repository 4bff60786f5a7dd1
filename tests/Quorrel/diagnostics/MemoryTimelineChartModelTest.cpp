/*
 * Tests the arithmetic and state behind the memory chart without drawing it. Content goes in
 * through setContent, and pointer positions are turned into times, snapped to samples for hovering
 * or passed on raw for pinning. A pin is reported through the callback and takes effect when the
 * selected time comes back in the content. The fixture's round numbers make 10 plot units equal
 * one second.
 */
#include "Quorrel/diagnostics/MemoryTimelineChartModel.h"

#include <gtest/gtest.h>

#include "tests/platform/text/ScopedUserLocale.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

const Timestamp kChartBase = Timestamp{} + 1'765'823'400s;  // 2025-12-15 18:30 UTC

MemoryTimelineSamplePresentation chartSample(std::uint64_t sequence, std::chrono::milliseconds at, std::uint64_t bytes,
                                             std::optional<std::uint64_t> total = 8000) {
  return {sequence, kChartBase + at, bytes, total};
}

// Samples at 0, 10 and 20 s; the visible range 0 … 100 s over a plot 1,000 wide and 200 high at
// the overlay's origin; a tolerance of 4 s.
struct ChartModelFixture : ::testing::Test {
  // Collects what the model reports when a selection is pinned, with an empty entry for a cleared
  // pin. The model does not store the pin itself, so tests that need one call setSelected.
  std::vector<std::optional<Timestamp>> pins;
  MemoryTimelineChartModel model{[this](std::optional<Timestamp> time) { pins.push_back(time); }};
  const MemoryTimelineFrame plot{0, 0, 1000, 200};

  ChartModelFixture() {
    model.setContent({{chartSample(1, 0s, 100), chartSample(2, 10s, 300), chartSample(3, 20s, 200)},
                      {},
                      {kChartBase, kChartBase + 100s},
                      4,
                      std::nullopt});
  }
  // Copies the current content and changes just the selected time, so the samples, range and
  // tolerance stay as the fixture set them.
  void setSelected(std::optional<Timestamp> time) {
    MemoryTimelineChartModel::Content content = model.content();
    content.selectedTime = time;
    model.setContent(std::move(content));
  }
};

TEST(MemoryTimelineChartDomainTest, IsTheLargestFootprintWithHeadroom) {
  struct Case {
    std::vector<std::uint64_t> footprints;
    double upper;
  };
  // The bound is 1.08 times the largest footprint, wherever it stands in the list. No samples at
  // all give the same 1.08 as a largest value of 1 byte, so the scale never collapses to zero.
  const std::vector<Case> cases{{{}, 1.08}, {{0, 1}, 1.08}, {{2, 100ULL << 20, 7}, (100ULL << 20) * 1.08}};
  for (const Case& tested : cases) {
    MemoryTimelineChartModel model({});
    MemoryTimelineChartModel::Content content;
    for (const std::uint64_t bytes : tested.footprints) {
      content.samples.push_back(chartSample(0, 0ms, bytes));
    }
    model.setContent(std::move(content));
    EXPECT_DOUBLE_EQ(model.memoryDomainUpperBound(), tested.upper);
  }
}

TEST(MemoryTimelineChartNearestTest, SnapsWithinTheToleranceAndBreaksTiesEarlier) {
  // Samples 2 and 3 share the time 10 s on purpose. An exact hit gives the first of them, while a
  // time between 10 s and 20 s meets the second as its neighbour.
  const std::vector<MemoryTimelineSamplePresentation> samples{chartSample(1, 0s, 1), chartSample(2, 10s, 2),
                                                              chartSample(3, 10s, 3), chartSample(4, 20s, 4)};
  struct Case {
    std::chrono::milliseconds at;
    double tolerance;
    std::optional<std::uint64_t> sequence;
  };
  const std::vector<Case> cases{
      {-1s, 1, 1},      // before the first, exactly at the tolerance
      {-1001ms, 1, {}}, // just beyond it
      {5s, 5, 1},       // half-way: the earlier
      {15s, 5, 3},      // half-way between the second 10 s sample and 20 s: the earlier
      {10s, 0, 2},      // exact, on the first of two equal times
      {26s, 6, 4},      // after the last
      {27s, 6, {}},
  };
  for (const Case& tested : cases) {
    const auto found = MemoryTimelineChartModel::nearestSample(kChartBase + tested.at, samples, tested.tolerance);
    EXPECT_EQ(found ? std::optional(found->sequence) : std::nullopt, tested.sequence) << tested.at.count() << " ms";
  }
  // An empty list finds nothing, however wide the tolerance.
  EXPECT_EQ(MemoryTimelineChartModel::nearestSample(kChartBase, {}, 100), std::nullopt);
}

TEST_F(ChartModelFixture, PlacesTheCardAwayFromThePointer) {
  struct Case {
    MemoryTimelinePoint at;
    MemoryTimelineHoverPlacement placement;
  };
  // The first flag is true when x is below half the width, the second when y is below half the
  // height. At (900, 40), 900 is not below 500 but 40 is below 100, giving {false, true}. The
  // middle is below neither half, so it counts as lower right.
  const std::vector<Case> cases{
      {{100, 40}, {true, true}},     // upper left → bottom trailing
      {{900, 40}, {false, true}},    // upper right
      {{100, 160}, {true, false}},   // lower left
      {{900, 160}, {false, false}},  // lower right → top leading
      {{500, 100}, {false, false}},  // the exact middle → leading, top
  };
  for (const Case& tested : cases) {
    model.updateHover(tested.at, plot, 1000, 200);
    EXPECT_EQ(model.hoverPlacement(), tested.placement) << tested.at.x << "," << tested.at.y;
  }
}

TEST_F(ChartModelFixture, HoverSnapsToSamplesAndChangesOnlyWhenItMoves) {
  // updateHover returns whether anything visible changed. x = 95 means 9.5 s, half a second from
  // the 10 s sample; x = 110 means 11 s, which snaps to that sample again and so returns false.
  EXPECT_TRUE(model.updateHover({95, 150}, plot, 1000, 200)) << "9.5 s snaps to the 10 s sample";
  EXPECT_EQ(model.hoverTime(), kChartBase + 10s);
  EXPECT_FALSE(model.updateHover({110, 150}, plot, 1000, 200)) << "same sample, same quadrant";
  EXPECT_TRUE(model.updateHover({500, 150}, plot, 1000, 200)) << "50 s: no sample within 4 s";
  EXPECT_EQ(model.hoverTime(), std::nullopt);
  EXPECT_EQ(model.hoverPresentation(), std::nullopt);

  model.updateHover({200, 150}, plot, 1000, 200);
  ASSERT_TRUE(model.hoverPresentation());
  // True the first time because there was a hover to remove, false the second because nothing was
  // left.
  EXPECT_TRUE(model.clearHover());
  EXPECT_FALSE(model.clearHover());
  model.updateHover({200, 150}, plot, 1000, 200);
  EXPECT_TRUE(model.updateHover({1001, 150}, plot, 1000, 200)) << "beyond the plot clears";
  // False because the call before had already cleared the hover, so a missing plot changes
  // nothing.
  EXPECT_FALSE(model.updateHover({10, 10}, std::nullopt, 1000, 200)) << "no plot yet: nothing to hover";
}

TEST_F(ChartModelFixture, AHoverWhoseSampleWentKeepsItsTimeWithoutASample) {
  // x = 200 is 20 s, the third sample. The new content has just one sample at 60 s, 40 s away and
  // far outside the 4 s tolerance, so the hover stays but has no sample to show.
  model.updateHover({200, 150}, plot, 1000, 200);
  model.setContent({{chartSample(9, 60s, 5)}, {}, {kChartBase, kChartBase + 100s}, 4, std::nullopt});
  const auto hover = model.hoverPresentation();
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->requestedTime, kChartBase + 20s);
  EXPECT_FALSE(hover->hasSample());
}

TEST_F(ChartModelFixture, PinsTheRawTimeUnderAClickAndClearsOutsideThePlot) {
  // x = 105 is 10.5 s, and the 10 s sample is well within the tolerance, so a snapped pin would
  // show up as 10 s.
  model.pinSelection({105, 50}, plot);
  model.pinSelection({-1, 50}, plot);
  model.pinSelection({1000, 50}, plot);
  model.pinSelection({500, 50}, std::nullopt);
  ASSERT_EQ(pins.size(), 4U);
  EXPECT_EQ(pins[0], kChartBase + 10500ms) << "not snapped";
  EXPECT_EQ(pins[1], std::nullopt);
  EXPECT_EQ(pins[2], kChartBase + 100s) << "the right edge is inside";
  EXPECT_EQ(pins[3], std::nullopt);
}

TEST_F(ChartModelFixture, SummaryShowsThePinnedSampleElseTheNewest) {
  // The text depends on the user's language and time zone, so both are fixed. The base time is
  // 18:30:00 UTC and the newest sample comes 20 s later, hence 6:30:20 PM, with a narrow no-break
  // space before PM.
  const testing::ScopedUserLocale english("en_US", u"UTC");
  EXPECT_EQ(model.displayedSample()->sequence, 3U);
  EXPECT_EQ(model.accessibilityValueText(), "200 bytes measured at Dec 15, 2025, 6:30:20\u202FPM");
  setSelected(kChartBase + 11s);
  EXPECT_EQ(model.displayedSample()->sequence, 2U);
  // Three seconds before the first sample is still within the tolerance of 4.
  setSelected(kChartBase - 3s);
  EXPECT_EQ(model.displayedSample()->sequence, 1U) << "a pin outside the range still drives the summary";
  // The nearest sample is 30 s away. A pin that matches nothing leaves the summary empty and does
  // not fall back to the newest sample.
  setSelected(kChartBase + 50s);
  EXPECT_EQ(model.displayedSample(), std::nullopt);
  EXPECT_EQ(model.accessibilityValueText(), "No sampled memory values in the last two hours");

  MemoryTimelineChartModel empty({});
  EXPECT_EQ(empty.upperBoundText(), "1 byte") << "1.08 cut to whole bytes";
  EXPECT_EQ(empty.lowerBoundText(), "Zero KB");
  EXPECT_EQ(empty.timeForX(10, 100), std::nullopt) << "an empty range maps no position";
}

TEST_F(ChartModelFixture, MapsTimeToXAndBack) {
  // 25 s is a quarter of the 100 s range, so it lands at a quarter of 800.
  EXPECT_DOUBLE_EQ(model.xForTime(kChartBase + 25s, 800), 200);
  EXPECT_EQ(model.timeForX(200, 800), kChartBase + 25s);
  // y grows downwards: zero bytes sit at the bottom, 200, and the upper bound of 300 × 1.08 = 324
  // bytes sits at the top, 0.
  EXPECT_DOUBLE_EQ(model.yForBytes(0, 200), 200);
  EXPECT_DOUBLE_EQ(model.yForBytes(300 * 1.08, 200), 0);
}

}  // namespace
}  // namespace quorrel
