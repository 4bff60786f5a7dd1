/*
 * Tests the content of the storage summary and of its guide: the banner, the bar, the restore
 * points, the card for other users' homes and the list of questions. Each content object is built
 * by a static function from a result, an optional selection, an inventory and a coverage, and the
 * tests then read its fields. The scan scope runs through nearly all of it, since it decides
 * whether the bar is drawn and how the remainder is named.
 */
#include <gtest/gtest.h>

#include "Quorrel/storage/StorageAccountingGuideContent.h"
#include "Quorrel/storage/StorageAccountingStatusPresentation.h"
#include "Quorrel/storage/StorageAccountingSummaryContent.h"

namespace quorrel {
namespace {

using Scope = StorageAccountingScanScope;

// The figures add up to the capacity, 600 + 300 + 0 + 100 = 1000, so a missing bar in the tests
// comes from the scope or from a field taken away later.
StorageAccountingResult summaryResult(Scope scope) {
  StorageAccountingResult result;
  result.scanScope = scope;
  result.consistency = StorageAccountingConsistency::consistent;
  result.totalCapacityBytes = 1000;
  result.indexedAllocatedBytes = 600;
  result.basicFreeBytes = 300;
  result.estimatedPurgeableBytes = 0;
  result.systemSharedOrUnexplainedBytes = 100;
  return result;
}

// The classification is enough here, because the summary only counts records by class.
LocalSnapshotRecord summarySnapshot(SnapshotClassification classification) {
  LocalSnapshotRecord record;
  record.classification = classification;
  return record;
}

// The banner speaks of a highlighted band only when there is a bar to show it; otherwise it points
// to the reading and says why the bar is missing.
TEST(StorageAccountingSummaryContentTest, OnlyFreeAndOtherUsedRaiseABannerWordedByWhetherTheBarIsDrawn) {
  struct Case {
    std::optional<std::string> band;
    Scope scope;
    std::optional<std::string> title;
    std::string detail;
  };
  // The other bands can be selected too but raise no banner. "Free" shows that the id is compared
  // with its case.
  const std::vector<Case> cases{
      {"free", Scope::wholeVolume, "Selected: Free Space", "Look for the highlighted gray Free band below."},
      {"free", Scope::subtree, "Selected: Free Space",
       "The Free reading is shown below. A proportional capacity bar is unavailable for this scan."},
      {"otherUsed", Scope::wholeVolume, "Selected: Other Used Space",
       "Purgeable and Unexplained are highlighted together below; both contribute to this estimate."},
      {"otherUsed", Scope::unknown, "Selected: Other Used Space",
       "Purgeable and Unexplained contribute to this estimate. A proportional capacity bar is unavailable for this "
       "scan."},
      {"purgeable", Scope::wholeVolume, std::nullopt, ""},
      {"unexplained", Scope::wholeVolume, std::nullopt, ""},
      {"scanned", Scope::wholeVolume, std::nullopt, ""},
      {"Free", Scope::wholeVolume, std::nullopt, ""},
      {std::nullopt, Scope::wholeVolume, std::nullopt, ""},
  };
  for (const Case& tested : cases) {
    const auto content =
        StorageAccountingSummaryContent::of(summaryResult(tested.scope), tested.band, std::nullopt, std::nullopt, "/home/me");
    EXPECT_EQ(content.showsBar, tested.scope == Scope::wholeVolume);
    // Must stop on a mismatch, as the lines below dereference the banner.
    ASSERT_EQ(content.banner.has_value(), tested.title.has_value()) << tested.band.value_or("none");
    if (tested.title) {
      EXPECT_EQ(content.banner->title, *tested.title);
      EXPECT_EQ(content.banner->detail, tested.detail);
    }
  }
  // The scope allows a bar here, but without the remainder the bands can't fill the capacity.
  StorageAccountingResult noRemainder = summaryResult(Scope::wholeVolume);
  noRemainder.systemSharedOrUnexplainedBytes.reset();
  EXPECT_FALSE(StorageAccountingSummaryContent::of(noRemainder, "free", {}, {}, "/home/me").showsBar);
}

// Sections appear only with their input: restore points need an inventory, even an empty one, and
// the card for other homes needs a coverage.
TEST(StorageAccountingSummaryContentTest, SectionsFollowTheInventoryAndTheCoverage) {
  const auto bare = StorageAccountingSummaryContent::of(summaryResult(Scope::wholeVolume), {}, std::nullopt,
                                                        std::nullopt, "/home/me");
  EXPECT_FALSE(bare.restorePoints) << "no inventory, no restore points summary";
  EXPECT_FALSE(bare.otherUserHomes) << "no coverage, no card";
  EXPECT_EQ(bare.otherUsedSpace.details.back(), "Local restore-point evidence is still being read.");

  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::partial;
  ScanUnreadableReport report;
  // One path in another user's home and one in our own. Both stay rows of the unreadable list, but
  // only bo counts as a home.
  report.observations = {{"/home/bo/.ssh", ScanUnreadableReason::permissionDenied, {}, {}},
                         {"/home/me/private", ScanUnreadableReason::permissionDenied, {}, {}}};
  // The numbers must fit together: 7 observed are the 2 kept above and the 5 omitted below.
  report.observedCount = 7;
  report.otherCount = 7;
  report.omittedObservationCount = 5;
  fields.unreadableReport = report;
  // Bo repeats what the scan found, while cy is new and adds both a home and a row.
  fields.accessPreflightReport.observations = {
      ScanAccessCheckObservation::make({}, "/home/cy", ScanAccessCheckKind::otherUserHome,
                                       ScanAccessCheckOutcome::posixDenied, {}, {}),
      ScanAccessCheckObservation::make({}, "/home/bo", ScanAccessCheckKind::otherUserHome,
                                       ScanAccessCheckOutcome::posixDenied, {}, {})};
  const auto full = StorageAccountingSummaryContent::of(summaryResult(Scope::wholeVolume), {}, LocalSnapshotInventory{},
                                                        ScanCoverageSnapshot(fields), "/home/me");
  ASSERT_TRUE(full.restorePoints);
  ASSERT_TRUE(full.otherUserHomes);
  const OtherUserHomesEvidenceCardContent& homes = *full.otherUserHomes;
  EXPECT_EQ(homes.presentation.homePaths, (std::vector<std::string>{"/home/bo", "/home/cy"}));
  EXPECT_EQ(homes.title(), "Other user homes not fully measured");
  EXPECT_TRUE(homes.detail().starts_with("Quorrel could not fully measure 2 other user homes."));
  EXPECT_EQ(homes.accessibilityValue(), "Size unknown. " + homes.detail());
  ASSERT_EQ(homes.unreadableSnapshot.rows.size(), 3U) << "the early check's home after the kept rows";
  EXPECT_EQ(homes.unreadableSnapshot.rows[2].path, "/home/cy");
  // The added row takes the place of one omitted item, so the total holds: 3 rows + 4 omitted = 7.
  EXPECT_EQ(homes.unreadableSnapshot.omittedCount, 4) << "absorbed by an item counted but not kept";

  // Takes bo out of both sources so that cy is the single home left. The report was copied into
  // the fields before, so it has to be assigned again.
  report.observations.erase(report.observations.begin());
  fields.unreadableReport = report;
  fields.accessPreflightReport.observations.pop_back();
  const auto one = OtherUserHomesEvidenceCardContent::of(ScanCoverageSnapshot(fields), "/home/me");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->title(), "Other user home not fully measured");
  EXPECT_TRUE(one->detail().starts_with("Quorrel could not fully measure 1 other user home."));
}

// The first value is the current height, the second the newly measured one. Ignoring small
// differences keeps rounding in the layout from setting off one update after another.
TEST(StorageAccountingSummaryContentTest, TheSharedCardHeightMovesOnlyPastHalfAPoint) {
  // Starting from 0, the first measurement is taken over as it is.
  EXPECT_EQ(synchronizedMetricCardHeight(0, 100.0), 100.0);
  EXPECT_EQ(synchronizedMetricCardHeight(100.0, 100.4), 100.0);
  // A difference of exactly 0.5 still keeps the old height; 0.6 below moves it.
  EXPECT_EQ(synchronizedMetricCardHeight(100.0, 99.5), 100.0);
  EXPECT_EQ(synchronizedMetricCardHeight(100.0, 100.6), 100.6);
  // The height can shrink as well, so this is not a running maximum.
  EXPECT_EQ(synchronizedMetricCardHeight(100.0, 90.0), 90.0);
}

// Restore points are counted and can be inspected; all other snapshots are just reported as
// hidden.
TEST(LocalSnapshotSummaryContentTest, CountsRestorePointsAndOffersWhatTheInventoryAllows) {
  const auto restorePoint = summarySnapshot(SnapshotClassification::timeMachineLocal);
  const auto other = summarySnapshot(SnapshotClassification::macOSSystemOrUpdate);
  struct Case {
    const char* name;
    std::vector<LocalSnapshotRecord> records;
    std::int64_t count;
    bool inspect;
    std::optional<std::string> hidden;
    bool inventoryButton;
  };
  // The inventory button appears only when there are hidden snapshots and no restore point. With a
  // restore point the inspect button is shown instead, and with no snapshots at all there is
  // neither.
  const std::vector<Case> cases{
      {"none", {}, 0, false, std::nullopt, false},
      {"three others", {other, other, other}, 0, false, "3 protected local snapshots hidden from cleanup", true},
      {"one", {restorePoint}, 1, true, std::nullopt, false},
      {"two of three", {restorePoint, other, restorePoint}, 2, true, "1 protected local snapshot hidden from cleanup",
       false},
  };
  for (const Case& tested : cases) {
    const auto content = LocalSnapshotSummaryContent::of({tested.records, std::nullopt}, Scope::wholeVolume);
    EXPECT_EQ(content.restorePointCount, tested.count) << tested.name;
    // The texts must come from the same count as the number beside them.
    EXPECT_EQ(content.presentation, LocalSnapshotSummaryPresentation::of(tested.count)) << tested.name;
    EXPECT_EQ(content.showsInspectButton, tested.inspect) << tested.name;
    EXPECT_EQ(content.hiddenSnapshotsLine, tested.hidden) << tested.name;
    EXPECT_EQ(content.showsInventoryButton, tested.inventoryButton) << tested.name;
    EXPECT_EQ(content.scopeNote, std::nullopt) << tested.name;
    EXPECT_EQ(content.problem, std::nullopt) << tested.name;
  }
  EXPECT_EQ(LocalSnapshotSummaryPresentation::of(0).summaryText,
            "No local restore points were reported for this volume.");
  // Zero takes the plural, as in the messages of the purge.
  EXPECT_EQ(LocalSnapshotSummaryPresentation::of(0).accessibilityValue,
            "0 local restore points. They may contribute to Other used space, but their attributed size is unknown.");
  EXPECT_TRUE(LocalSnapshotSummaryPresentation::of(1).summaryText.starts_with("1 local restore point may retain"));
  EXPECT_TRUE(LocalSnapshotSummaryPresentation::of(1).accessibilityValue.starts_with("1 local restore point. They"));
  EXPECT_TRUE(LocalSnapshotSummaryPresentation::of(2).summaryText.starts_with("2 local restore points may retain"));

  // Snapshots belong to the whole volume, so any scope short of that needs the note. A problem is
  // passed on unchanged, next to the count.
  for (const Scope scope : {Scope::subtree, Scope::unknown}) {
    const auto folder = LocalSnapshotSummaryContent::of({{restorePoint}, "The listing could not be read."}, scope);
    ASSERT_TRUE(folder.scopeNote);
    EXPECT_TRUE(folder.scopeNote->starts_with("Volume-level history"));
    EXPECT_EQ(folder.problem, "The listing could not be read.");
    EXPECT_EQ(folder.countAccessibilityLabel(), "1 local restore points");
  }
}

// The guide can be opened without a result. It then has no block about this result and is worded
// as for an unknown scope.
TEST(StorageAccountingGuideContentTest, TheResultDecidesTheBlockTheResidualLabelAndTheScopeQuestion) {
  struct Case {
    const char* name;
    std::optional<StorageAccountingResult> result;
    bool thisResult;
    std::string residualLabel;
    std::size_t questions;
  };
  // The question about the scope is added at the end, as the twelfth, unless the whole volume was
  // scanned. The eleven before it keep their places.
  const std::vector<Case> cases{
      {"no result", std::nullopt, false, "Unscanned volume, system, shared, or unexplained", 12},
      {"whole volume", summaryResult(Scope::wholeVolume), true, "System, shared, or unexplained", 11},
      {"subtree", summaryResult(Scope::subtree), true, "Unscanned volume, system, shared, or unexplained", 12},
  };
  for (const Case& tested : cases) {
    const auto guide = StorageAccountingGuideContent::of(tested.result);
    EXPECT_EQ(guide.thisResult.has_value(), tested.thisResult) << tested.name;
    ASSERT_EQ(guide.metrics.size(), 6U);
    EXPECT_EQ(guide.metrics[0].label, "Volume capacity");
    EXPECT_EQ(guide.metrics[5].label, tested.residualLabel) << tested.name;
    // Without a result the explanation falls back to the unknown scope, matching the label.
    EXPECT_EQ(guide.metrics[5].explanation,
              StorageMetricExplanation::of(StorageMetricKind::residual,
                                           tested.result ? tested.result->scanScope : Scope::unknown));
    ASSERT_EQ(guide.questions.size(), tested.questions) << tested.name;
    EXPECT_EQ(guide.questions[0].id, StorageAccountingQuestion::ID::numbers);
    EXPECT_EQ(guide.questions[10].id, StorageAccountingQuestion::ID::rounding);
    // Compares two truth values, so it also fails if the scope question appears among eleven.
    EXPECT_EQ(guide.questions.back().id == StorageAccountingQuestion::ID::scope, tested.questions == 12) << tested.name;
  }
  // The block must repeat the title and summary of the status, so that guide and status can't tell
  // different things about one result.
  const auto status = StorageAccountingStatusPresentation::of(summaryResult(Scope::wholeVolume));
  EXPECT_EQ(StorageAccountingGuideContent::of(summaryResult(Scope::wholeVolume)).thisResult,
            (StorageAccountingGuideContent::ThisResult{status.title, status.summary}));
}

}  // namespace
}  // namespace quorrel
