/*
 * Checks the text of the memory status button in two steps: choosing the reading from a snapshot's
 * last sample, then wording it, or a measuring text when there is none. The sizes are binary
 * multiples although the texts say GB.
 */
#include <gtest/gtest.h>


#include "Quorrel/diagnostics/MemoryTimelineStatusButtonContent.h"

namespace quorrel {
namespace {

constexpr std::uint64_t kMemoryGibibyte = 1ULL << 30;

// Numbers the samples in the given order and gives them all the same time, so "last" here means
// last in the list.
MemoryTimelineSnapshot memorySamples(std::vector<std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>>> values) {
  MemoryTimelineSnapshot snapshot;
  std::uint64_t sequence = 0;
  for (const auto& [footprint, total] : values) {
    snapshot.samples.push_back({sequence++, Timestamp(), footprint, total});
  }
  return snapshot;
}

TEST(MemoryTimelineStatusButtonContent, OnlyTheLastSampleCountsAndAMissingTotalIsTheInstalledMemory) {
  using Content = MemoryTimelineStatusButtonContent;
  EXPECT_EQ(Content::latestReading(memorySamples({}), 8 * kMemoryGibibyte), std::nullopt);
  // The failed last sample hides the good one before it; the button does not fall back to an older
  // reading.
  EXPECT_EQ(Content::latestReading(memorySamples({{kMemoryGibibyte, 4 * kMemoryGibibyte}, {std::nullopt, 4 * kMemoryGibibyte}}),
                                   8 * kMemoryGibibyte),
            std::nullopt);
  EXPECT_EQ(Content::latestReading(memorySamples({{kMemoryGibibyte, std::nullopt}}), 8 * kMemoryGibibyte),
            (MemoryTimelineMemoryReading{kMemoryGibibyte, 8 * kMemoryGibibyte}));
}

TEST(MemoryTimelineStatusButtonContent, TextsWithAndWithoutAReading) {
  const auto measuring = MemoryTimelineStatusButtonContent::of(std::nullopt);
  EXPECT_EQ(measuring.label, "RAM measuring\u2026");
  EXPECT_EQ(measuring.help,
            "Quorrel is measuring its whole-app memory use. Open the Memory Timeline to see the trailing two hours "
            "with neutral scan marks.");
  EXPECT_EQ(measuring.accessibilityLabel, "Quorrel memory is being measured");

  const auto measured = MemoryTimelineStatusButtonContent::of(
      MemoryTimelineMemoryReading{3 * kMemoryGibibyte / 2, 16 * kMemoryGibibyte});
  EXPECT_EQ(measured.label, "RAM 1.5 GB (9.4%)");
  EXPECT_EQ(measured.accessibilityLabel, "Quorrel is using 1.5 GB, 9.4% of 16 GB system RAM.");
  EXPECT_EQ(measured.help, measured.accessibilityLabel +
                               " Open the Memory Timeline to see the trailing two hours with neutral scan marks.");
}

}  // namespace
}  // namespace quorrel
