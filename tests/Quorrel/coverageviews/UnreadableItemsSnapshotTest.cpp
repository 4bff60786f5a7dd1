#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

ScanUnreadableObservation unreadableAt(std::string path, ScanUnreadableReason reason, bool expected) {
  return {std::move(path), reason,
          expected ? ScanUnreadableClassification::expectedSystemRestriction : ScanUnreadableClassification::other,
          std::nullopt};
}

TEST(UnreadableItemsSnapshotTest, BareCountsCountEveryItemAsOtherAndNotKept) {
  struct Case {
    std::int64_t count;
    std::int64_t expected;
  };
  for (const Case& c : {Case{3, 3}, Case{0, 0}, Case{-2, 0}}) {
    const auto snapshot = UnreadableItemsSnapshot::make(std::nullopt, c.count);
    EXPECT_EQ(snapshot, (UnreadableItemsSnapshot{c.expected, 0, c.expected, c.expected, false, {}})) << c.count;
  }
}

TEST(UnreadableItemsSnapshotTest, ReportKeepsItsOrderAndCountsAndWordsEachReason) {
  ScanUnreadableReport report;
  report.observations = {unreadableAt("/z", ScanUnreadableReason::permissionDenied, true),
                         unreadableAt("/a", ScanUnreadableReason::notFound, false),
                         unreadableAt("/m", ScanUnreadableReason::inputOutput, false),
                         unreadableAt("/t", ScanUnreadableReason::enumerationTimedOut, true),
                         unreadableAt("/o", ScanUnreadableReason::other, false)};
  report.observedCount = 40;
  report.expectedSystemRestrictionCount = -1;
  report.otherCount = 7;  // not recomputed from the others
  report.omittedObservationCount = -9;

  const auto snapshot = UnreadableItemsSnapshot::make(report, 999);
  EXPECT_EQ(snapshot.observedCount, 40);
  EXPECT_EQ(snapshot.expectedSystemRestrictionCount, 0);
  EXPECT_EQ(snapshot.otherCount, 7);
  EXPECT_EQ(snapshot.omittedCount, 0);
  EXPECT_TRUE(snapshot.reportIsAvailable);
  using Row = UnreadableItemsSnapshot::Row;
  EXPECT_EQ(snapshot.rows, (std::vector<Row>{{"/z", "Permission denied", true},
                                             {"/a", "Changed or disappeared during scan", false},
                                             {"/m", "I/O error", false},
                                             {"/t", "Enumeration timed out", true},
                                             {"/o", "Could not read metadata", false}}));
  EXPECT_EQ(snapshot.visibleRows(true), snapshot.rows);
  EXPECT_EQ(snapshot.visibleRows(false), (std::vector<Row>{snapshot.rows[1], snapshot.rows[2], snapshot.rows[4]}));
  EXPECT_EQ(snapshot, UnreadableItemsSnapshot::make(report, 0));
}

TEST(UnreadableItemsSnapshotTest, EmptyReportIsStillAReport) {
  ScanUnreadableReport report;
  report.observedCount = 12;
  report.otherCount = 12;
  report.omittedObservationCount = 12;
  const auto snapshot = UnreadableItemsSnapshot::make(report, 0);
  EXPECT_TRUE(snapshot.reportIsAvailable);
  EXPECT_TRUE(snapshot.rows.empty());
  EXPECT_EQ(snapshot.omittedCount, 12);
}

}  // namespace
}  // namespace quorrel
