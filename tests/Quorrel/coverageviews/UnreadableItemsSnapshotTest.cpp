/*
 * Builds snapshots of unreadable items by three routes and compares the counts and rows that come
 * out. A snapshot starts either from a full scan report or, when there is none, from a bare count;
 * homes that an early access check could not read can then be added to either kind. The cases pin
 * down how the observed, expected, other and omitted counts stay consistent with the rows through
 * those steps. Most expectations are hand-worked numbers, so a change to the counting rules means
 * working the tables out again.
 */
#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

ScanUnreadableObservation unreadableAt(std::string path, ScanUnreadableReason reason, bool expected) {
  return {std::move(path), reason,
          expected ? ScanUnreadableClassification::expectedSystemRestriction : ScanUnreadableClassification::other,
          std::nullopt};
}

// Without a report there are no rows, so the count goes into observed, other and omitted alike: 3
// gives 3, 0, 3, 3. A negative count is clamped, so -2 gives the same snapshot as 0.
TEST(UnreadableItemsSnapshotTest, BareCountsCountEveryItemAsOtherAndNotKept) {
  struct Case {
    std::int64_t count;
    std::int64_t expected;
  };
  for (const Case& c : {Case{3, 3}, Case{0, 0}, Case{-2, 0}}) {
    const auto snapshot = UnreadableItemsSnapshot::make(std::nullopt, c.count);
    // The braces fill the fields by position: observed, expected restrictions, other, omitted,
    // report available, rows. Reordering the struct's integer fields would still compile but
    // change what is compared.
    EXPECT_EQ(snapshot, (UnreadableItemsSnapshot{c.expected, 0, c.expected, c.expected, false, {}})) << c.count;
  }
}

TEST(UnreadableItemsSnapshotTest, ReportKeepsItsOrderAndCountsAndWordsEachReason) {
  ScanUnreadableReport report;
  // Paths are deliberately out of alphabetical order, so a snapshot that sorted its rows would
  // fail the row comparison below.
  report.observations = {unreadableAt("/z", ScanUnreadableReason::permissionDenied, true),
                         unreadableAt("/a", ScanUnreadableReason::notFound, false),
                         unreadableAt("/m", ScanUnreadableReason::inputOutput, false),
                         unreadableAt("/t", ScanUnreadableReason::enumerationTimedOut, true),
                         unreadableAt("/o", ScanUnreadableReason::other, false)};
  report.observedCount = 40;
  // Negative counts in a report become 0 one by one; 40 and 7 pass through although they do not
  // add up with the rest.
  report.expectedSystemRestrictionCount = -1;
  report.otherCount = 7;  // not recomputed from the others
  report.omittedObservationCount = -9;

  // The bare count 999 is ignored because a report is present. The last check of this test
  // confirms it by passing 0 and getting an equal snapshot.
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
  // A report with no observations must stay distinguishable from a bare count, so availability
  // follows the presence of the report and not the number of rows.
  ScanUnreadableReport report;
  report.observedCount = 12;
  report.otherCount = 12;
  report.omittedObservationCount = 12;
  const auto snapshot = UnreadableItemsSnapshot::make(report, 0);
  EXPECT_TRUE(snapshot.reportIsAvailable);
  EXPECT_TRUE(snapshot.rows.empty());
  EXPECT_EQ(snapshot.omittedCount, 12);
}

// An added home may already be counted among the others that have no row. Unkept others are the
// other count minus the kept rows not marked as expected. Each new home uses up one of these
// first, lowering only omitted; homes beyond that raise observed and other by one each.
TEST(UnreadableItemsSnapshotTest, EarlyCheckHomesAreAddedOnceAndFirstAbsorbedByUnkeptOthers) {
  using Row = UnreadableItemsSnapshot::Row;
  const auto otherRows = [](int count) {
    std::vector<Row> rows;
    for (int index = 0; index < count; ++index) {
      rows.push_back({"/kept/" + std::to_string(index), "Permission denied", false});
    }
    rows.push_back({"/root", "Permission denied", true});  // expected rows never absorb
    return rows;
  };
  struct Case {
    const char* name;
    UnreadableItemsSnapshot base;
    std::vector<std::string> homes;
    std::int64_t observed, other, omitted;
    std::size_t addedRows;
  };
  const std::vector<Case> cases{
      {"all absorbed", {20, 1, 10, 6, true, otherRows(4)}, {"/home/a", "/home/b", "/home/c"}, 20, 10, 3, 3},
      {"none absorbed", {9, 1, 5, 0, true, otherRows(5)}, {"/home/a", "/home/b"}, 11, 7, 0, 2},
      {"bare count", UnreadableItemsSnapshot::make(std::nullopt, 4), {"/home/a"}, 4, 4, 3, 1},
      {"bare zero", UnreadableItemsSnapshot::make(std::nullopt, 0), {"/home/a"}, 1, 1, 0, 1},
      {"known in other case, and twice", {3, 1, 2, 0, true, {{"/Home/A", "Permission denied", false}}},
       {"/home/a", "/home/b", "/home/b"}, 3, 2, 0, 1},
  };
  for (const Case& c : cases) {
    const UnreadableItemsSnapshot extended = c.base.addingEarlyAccessCheckHomes(c.homes);
    EXPECT_EQ(extended.observedCount, c.observed) << c.name;
    EXPECT_EQ(extended.otherCount, c.other) << c.name;
    EXPECT_EQ(extended.omittedCount, c.omitted) << c.name;
    EXPECT_EQ(extended.expectedSystemRestrictionCount, c.base.expectedSystemRestrictionCount) << c.name;
    EXPECT_TRUE(extended.reportIsAvailable) << c.name;
    // The three-iterator std::equal below reads as many extended rows as the base has, so the size
    // must be asserted first.
    ASSERT_EQ(extended.rows.size(), c.base.rows.size() + c.addedRows) << c.name;
    EXPECT_TRUE(std::equal(c.base.rows.begin(), c.base.rows.end(), extended.rows.begin())) << "kept rows first";
    EXPECT_EQ(extended.rows.back().reasonLabel, "Early access check could not fully read this home") << c.name;
    EXPECT_FALSE(extended.rows.back().isExpectedSystemRestriction) << c.name;
  }
}

}  // namespace
}  // namespace quorrel
