/*
 * Checks how a timeline snapshot drops what has grown older than the retention window. Each
 * append, of a sample or a scan tick, sets a cutoff one window before the added element's own time
 * and removes older elements from both series. The tests follow that rule at its exact edge, after
 * a clock that went backwards, and for a batch that must end up like single appends.
 */
#include "Quorrel/diagnostics/MemoryTimelineRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorrel {
namespace {

using namespace std::chrono_literals;

constexpr MemoryTimelineRecorderConfiguration::Seconds kTimelineRetention{100};
const Timestamp kTimelineStart = Timestamp{} + 1000s;

// Derives the footprint from the number, so two samples with different numbers also differ in
// their readings when whole snapshots are compared.
MemoryTimelineSample timelineSampleAt(std::uint64_t sequence, Timestamp at) {
  return {sequence, at, sequence * 10, 1000};
}

std::vector<std::uint64_t> timelineSequences(const MemoryTimelineSnapshot& snapshot) {
  std::vector<std::uint64_t> sequences;
  for (const MemoryTimelineSample& sample : snapshot.samples) {
    sequences.push_back(sample.sequence);
  }
  return sequences;
}

TEST(MemoryTimelineRecordsTest, EveryAdditionPrunesBothSeriesToTheWindowBeforeIt) {
  MemoryTimelineSnapshot snapshot;
  snapshot.appendSample(timelineSampleAt(1, kTimelineStart), kTimelineRetention);
  snapshot.appendSample(timelineSampleAt(2, kTimelineStart + 1ns), kTimelineRetention);
  snapshot.appendScanTick({"scan", kTimelineStart, MemoryTimelineScanTickEdge::start}, kTimelineRetention);
  snapshot.appendSample({3, kTimelineStart + 50s, std::nullopt, std::nullopt}, kTimelineRetention);

  // A tick exactly one window after the first sample keeps it; one a nanosecond later drops it
  // and the tick of the same date, but not the sample a nanosecond younger.
  snapshot.appendScanTick({"scan", kTimelineStart + 100s, MemoryTimelineScanTickEdge::end}, kTimelineRetention);
  EXPECT_EQ(timelineSequences(snapshot), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(snapshot.scanTicks.size(), 2U);
  // The cutoff moves from the start to the start + 1 ns. Sample 1 and the first tick lie before it
  // and go; sample 2 lies exactly on it and stays.
  snapshot.appendScanTick({"other", kTimelineStart + 100s + 1ns, MemoryTimelineScanTickEdge::start},
                          kTimelineRetention);
  EXPECT_EQ(timelineSequences(snapshot), (std::vector<std::uint64_t>{2, 3}));
  ASSERT_EQ(snapshot.scanTicks.size(), 2U);
  EXPECT_EQ(snapshot.scanTicks[0].edge, MemoryTimelineScanTickEdge::end);
  EXPECT_FALSE(snapshot.samples[1].footprintBytes) << "a failed reading stays like any other";
}

TEST(MemoryTimelineRecordsTest, AClockThatWentBackRemovesOldElementsWhereverTheyStand) {
  MemoryTimelineSnapshot snapshot;
  snapshot.appendSample(timelineSampleAt(1, kTimelineStart + 500s), kTimelineRetention);
  snapshot.appendSample(timelineSampleAt(2, kTimelineStart), kTimelineRetention);  // the clock went back
  // The cutoff is now +410 s, and sample 2 at +0 s stands behind the younger sample 1. Pruning
  // that stopped at the first element young enough would leave it in place.
  snapshot.appendSample(timelineSampleAt(3, kTimelineStart + 510s), kTimelineRetention);
  snapshot.appendSample(timelineSampleAt(4, kTimelineStart + 520s), kTimelineRetention);
  EXPECT_EQ(timelineSequences(snapshot), (std::vector<std::uint64_t>{1, 3, 4}));
}

// A batch, delivered at once, leaves the timeline as appending its samples one by one does,
// whichever way the clock went meanwhile.
TEST(MemoryTimelineRecordsTest, ABatchPrunesAsItsSamplesInTurnWould) {
  // In {0, 200, 90} the 200 removes the starting sample at 60, the tick at 95 and the 0, while the
  // later 90 stays although it is more than a window older. Pruning once by the last time would
  // keep too much, and pruning once by the newest time would lose the 90.
  const std::vector<std::vector<int>> batches{
      {10, 20, 30}, {200, 0, 210}, {0, 200, 90}, {500, 150, 40}, {150}, {}};
  for (const std::vector<int>& seconds : batches) {
    MemoryTimelineSnapshot inTurn;
    inTurn.appendSample(timelineSampleAt(1, kTimelineStart + 60s), kTimelineRetention);
    inTurn.appendScanTick({"scan", kTimelineStart + 95s, MemoryTimelineScanTickEdge::start}, kTimelineRetention);
    // Copied after the shared sample and tick are in, so both ways start from the same timeline
    // and the batch can prune them too.
    MemoryTimelineSnapshot atOnce = inTurn;
    std::vector<MemoryTimelineSample> batch;
    for (std::size_t index = 0; index < seconds.size(); ++index) {
      const MemoryTimelineSample sample = timelineSampleAt(index + 2, kTimelineStart + std::chrono::seconds(seconds[index]));
      inTurn.appendSample(sample, kTimelineRetention);
      batch.push_back(sample);
    }
    atOnce.appendSamples(batch, kTimelineRetention);
    // Compares whole snapshots, so the ticks have to agree as well as the samples.
    EXPECT_EQ(atOnce, inTurn) << "batch starting at " << (seconds.empty() ? -1 : seconds[0]);
  }
}

}  // namespace
}  // namespace quorrel
