/*
 * Checks how a memory timeline snapshot becomes something to draw, and how one hovered moment
 * becomes the text of a card. The first tests build snapshots by hand and pass them through
 * fromSnapshot, which filters, sorts and picks the load state. The last test skips that step and
 * gives the card a requested time with or without a sample. Times are offsets from one fixed base,
 * so the expected dates do not depend on the day of the run.
 */
#include "Quorrel/diagnostics/MemoryTimelinePresentation.h"

#include <gtest/gtest.h>

#include "Quorrel/diagnostics/MemoryTimelineHoverPresentation.h"
#include "tests/platform/text/ScopedUserLocale.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using LoadState = MemoryTimelinePresentation::LoadState;

const Timestamp kPresentationBase = Timestamp{} + 1'765'823'400s;  // 2025-12-15 18:30 UTC

MemoryTimelineSample measuredSample(std::uint64_t sequence, std::chrono::seconds at, std::uint64_t bytes) {
  return {sequence, kPresentationBase + at, bytes, 8000};
}

TEST(MemoryTimelinePresentationTest, KeepsMeasuredSamplesInNumberOrderAndTicksInTimeOrder) {
  MemoryTimelineSnapshot snapshot;
  // The samples arrive as 3, 2, 1 and number 2 has no reading, so the result has to be both
  // filtered and reordered to 1, 3.
  snapshot.samples = {measuredSample(3, 6s, 30), {2, kPresentationBase + 4s, std::nullopt, std::nullopt},
                      measuredSample(1, 2s, 10)};
  // b and c share the time +5 s with b first, so the sort by time has to be stable to give a, b,
  // c.
  snapshot.scanTicks = {{"b", kPresentationBase + 5s, MemoryTimelineScanTickEdge::end},
                        {"a", kPresentationBase + 1s, MemoryTimelineScanTickEdge::start},
                        {"c", kPresentationBase + 5s, MemoryTimelineScanTickEdge::start}};
  const MemoryTimelinePresentation presentation = MemoryTimelinePresentation::fromSnapshot(snapshot);
  EXPECT_EQ(presentation.loadState, LoadState::ready);
  ASSERT_EQ(presentation.samples.size(), 2U) << "the failed reading is left out";
  EXPECT_EQ(presentation.samples[0], (MemoryTimelineSamplePresentation{1, kPresentationBase + 2s, 10, 8000}));
  EXPECT_EQ(presentation.samples[1].sequence, 3U);
  ASSERT_EQ(presentation.scanTicks.size(), 3U);
  EXPECT_EQ(presentation.scanTicks[0].id, "a");
  EXPECT_EQ(presentation.scanTicks[1].id, "b") << "equal times keep their snapshot order";
  EXPECT_EQ(presentation.scanTicks[2].id, "c");
}

TEST(MemoryTimelinePresentationTest, IsEmptyWithoutAMeasuredSample) {
  MemoryTimelineSnapshot ticksOnly;
  ticksOnly.scanTicks = {{"a", kPresentationBase, MemoryTimelineScanTickEdge::start}};
  const MemoryTimelinePresentation fromTicks = MemoryTimelinePresentation::fromSnapshot(ticksOnly);
  EXPECT_EQ(fromTicks.loadState, LoadState::empty);
  EXPECT_EQ(fromTicks.scanTicks.size(), 1U) << "ticks stay";

  MemoryTimelineSnapshot failedOnly;
  // A sample without a footprint counts as no sample here, so a timeline of failed readings alone
  // is as empty as one with ticks alone.
  failedOnly.samples = {{1, kPresentationBase, std::nullopt, std::nullopt}};
  EXPECT_EQ(MemoryTimelinePresentation::fromSnapshot(failedOnly).loadState, LoadState::empty);
  EXPECT_EQ(MemoryTimelinePresentation::loading().loadState, LoadState::loading);
}

TEST(MemoryTimelineHoverCardTest, NamesTheSampleOrTheRequestedMoment) {
  // The titles follow the user's locale and time zone, so both are fixed here; in another zone
  // 18:30:05 UTC would not read 6:30:05 PM.
  const testing::ScopedUserLocale english("en_US", u"UTC");
  const MemoryTimelineSamplePresentation sample{1, kPresentationBase + 5s, 2000, 8000};

  const auto recorded = MemoryTimelineHoverCardContent::of({kPresentationBase + 7s, sample});
  EXPECT_EQ(recorded.title, "Recorded Dec 15, 2025, 6:30:05\u202FPM") << "the sample's time, not the requested one";
  EXPECT_EQ(recorded.footprint, "2 KB");
  // 2000 of 8000 bytes is a quarter.
  EXPECT_EQ(recorded.installedShare, "25.0% of installed RAM");

  const auto missing = MemoryTimelineHoverCardContent::of({kPresentationBase + 7s, std::nullopt});
  EXPECT_TRUE(missing.title.starts_with("At Dec 15, 2025, 6:30:07")) << missing.title;
  EXPECT_EQ(missing.footprint, std::nullopt);

  // A total of zero cannot be divided by and a missing one is unknown; either way the card leaves
  // the share out.
  for (const std::optional<std::uint64_t> total : {std::optional<std::uint64_t>(0), std::optional<std::uint64_t>()}) {
    MemoryTimelineSamplePresentation unknownTotal = sample;
    unknownTotal.totalSystemBytes = total;
    EXPECT_EQ(MemoryTimelineHoverCardContent::of({kPresentationBase, unknownTotal}).installedShare, std::nullopt);
  }
  EXPECT_EQ(memoryTimelineInstalledShare(4ULL << 30, 16ULL << 30), "25.0% of installed RAM");
  EXPECT_EQ(memoryTimelineByteCount(UINT64_MAX), memoryTimelineByteCount(INT64_MAX)) << "clamped, not wrapped";
}

}  // namespace
}  // namespace quorrel
