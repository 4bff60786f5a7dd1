/*
 * Drives a history of visited places through a repeat, a step back and an overflow, and checks
 * both the kept entries and the index that marks the current one.
 */
#include "Quorrel/viewerwindow/InvestigationHistory.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

InvestigationLocation at(const std::string& path) { return {VisualizationKind::treemap, path, path, std::nullopt}; }

TEST(InvestigationHistoryTest, RecordsNewPlacesDroppingTheForwardEntriesAndTheOldestBeyondCapacity) {
  InvestigationHistory history = InvestigationHistory::startingAt(at("/a"));
  history.capacity = 3;
  history.record(at("/a"));
  EXPECT_EQ(history.entries.size(), 1u) << "the current place again changes nothing";

  history.record(at("/b"));
  history.record(at("/c"));
  // With /a, /b and /c recorded and the index at 0, recording /d drops /b and /c.
  history.currentIndex = 0;  // went back twice
  history.record(at("/d"));
  EXPECT_EQ(history.entries, (std::vector<InvestigationLocation>{at("/a"), at("/d")}));
  EXPECT_EQ(history.currentIndex, 1u);

  history.record(at("/e"));
  // The fourth entry exceeds the capacity of 3, so /a goes and the index stays on the last one.
  history.record(at("/f"));
  EXPECT_EQ(history.entries, (std::vector<InvestigationLocation>{at("/d"), at("/e"), at("/f")}));
  EXPECT_EQ(history.currentIndex, 2u);
}

}  // namespace
}  // namespace quorrel
