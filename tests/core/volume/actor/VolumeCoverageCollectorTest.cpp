/*
 * Checks how a coverage collector turns scan records, unreadable-item updates and progress into
 * the snapshot read through current(). The helpers build small inputs, and the fixture hands each
 * test a collector whose initial scan has already begun. Tests feed records and unreadable updates
 * first, then call an update, finish or abort with progress and a version, and only then inspect
 * the snapshot. Later calls amend a finished result: a subtree rescan replaces part of the
 * unreadable list, and a publication refresh brings in newer metadata and a newer version.
 */
#include "core/volume/actor/VolumeCoverageCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

// Fixes the kind to directory, so records differ only in path and boundary, the two inputs the
// boundary tests vary.
ScanRecord boundaryRecord(const std::string& path, ScanFilesystemBoundary boundary) {
  ScanRecord record;
  record.path = path;
  record.kind = NodeKind::directory;
  record.filesystemBoundary = boundary;
  return record;
}

// The counts are stored as given, with no link between them. A caller that wants unreadable items
// to count as skipped must pass both, as in progressWith(2, 2). Leaving out the last argument
// keeps the expected count unset, which is distinct from zero.
ScanProgress progressWith(std::int64_t skipped, std::int64_t unreadable = 0,
                          std::optional<std::int64_t> expectedUnreadable = std::nullopt) {
  ScanProgress progress;
  progress.currentPath = "/r/now";
  progress.skippedCount = skipped;
  progress.unreadableCount = unreadable;
  progress.expectedSystemUnreadableCount = expectedUnreadable;
  return progress;
}

// The observed count is the scanner's running total, not an increment, so successive updates pass
// 1, 2, 3. A replaced path names an earlier observation that this one displaces.
ScanUnreadableUpdate unreadableUpdate(const std::string& path, std::int64_t observed,
                                      std::optional<std::string> replaced = std::nullopt) {
  ScanUnreadableUpdate update;
  update.observation = ScanUnreadableObservation::classify(path, EACCES);
  update.replacedPath = std::move(replaced);
  update.observedCount = observed;
  return update;
}

// Keeps the order and any duplicates, so comparing the result with a vector checks the whole list,
// not just membership.
std::vector<std::string> pathsOf(const std::vector<ScanUnreadableObservation>& observations) {
  std::vector<std::string> paths;
  for (const ScanUnreadableObservation& observation : observations) {
    paths.push_back(observation.path);
  }
  return paths;
}

// GoogleTest builds a new fixture for each test, so no collector state carries over between tests.
// Within one test it does accumulate.
struct VolumeCoverageCollectorTest : ::testing::Test {
  VolumeCoverageCollector collector{ScanAccessScope::unknown, FilesystemMetadataCapturePolicy::bounded(10)};
  FilesystemMetadataCoverage treeMetadata{FilesystemMetadataCapturePolicy::bounded(10)};

  VolumeCoverageCollectorTest() {
    collector.reset(0, ExclusionRules{});
    collector.beginInitialScan();
  }
};

TEST_F(VolumeCoverageCollectorTest, BoundariesAreListedOncePerPathUpToTheLimitAndAllCounted) {
  std::vector<ScanRecord> records{boundaryRecord("/r/mnt", ScanFilesystemBoundary::differentFilesystem),
                                  boundaryRecord("/r/mnt", ScanFilesystemBoundary::differentFilesystem),
                                  boundaryRecord("/r/odd", ScanFilesystemBoundary::identityUnavailable),
                                  boundaryRecord("/r/same", ScanFilesystemBoundary::sameFilesystem)};
  // Adds exactly as many distinct paths as the list can hold. With /r/mnt and /r/odd already ahead
  // of them, the last two no longer fit.
  for (std::size_t index = 0; index < VolumeCoverageCollector::maximumBoundaryObservations; ++index) {
    records.push_back(boundaryRecord("/r/m" + std::to_string(index), ScanFilesystemBoundary::differentFilesystem));
  }
  collector.recordInitialScanRecords(records);
  ScanProgress progress = progressWith(0);
  progress.identityUnavailableCount = 7;  // the scanner's own count is ahead
  collector.updateInitialScan(progress, 3);

  const ScanCoverageSnapshot& coverage = *collector.current();
  EXPECT_EQ(coverage.publishedVersion(), 3U);
  // The count includes the duplicate and the unlisted records: 2 for /r/mnt plus 500 generated
  // ones gives 502. /r/same adds nothing.
  EXPECT_EQ(coverage.filesystemBoundaryCoverage().mountBoundaryCount, 502);
  // Only one record had an unavailable identity, but the progress says 7, and the larger figure is
  // reported.
  EXPECT_EQ(coverage.filesystemBoundaryCoverage().identityUnavailableCount, 7);
  ASSERT_TRUE(coverage.filesystemBoundaryReport());
  EXPECT_EQ(coverage.filesystemBoundaryReport()->observations.size(), 500U);
  // Index 1 being /r/odd shows that the second /r/mnt took no slot and that the list keeps arrival
  // order.
  EXPECT_EQ(coverage.filesystemBoundaryReport()->observations[1].path, "/r/odd");
}

TEST_F(VolumeCoverageCollectorTest, AFinishedScanIsJudgedByHowItEndedAndWhatItSkipped) {
  // One way for a scan to end and the verdict expected from it. An empty progress stands for a
  // scan that ended without reporting any.
  struct Case {
    const char* name;
    ScanCompletion completion;
    std::optional<ScanProgress> progress;
    bool recoveryPending;
    ScanCoverageOutcome outcome;
    std::optional<std::string> failureCode;
    ScanFilesystemReadability readability;
  };
  const std::vector<Case> cases{
      {"clean", ScanCompletion::completed(), progressWith(0), false, ScanCoverageOutcome::complete, std::nullopt,
       ScanFilesystemReadability::readable},
      {"skipped some", ScanCompletion::completed(), progressWith(2, 2), false, ScanCoverageOutcome::partial,
       std::nullopt, ScanFilesystemReadability::partiallyReadable},
      {"recovery pending", ScanCompletion::completed(), progressWith(0), true, ScanCoverageOutcome::partial,
       "initial_mutation_overlay_overflow", ScanFilesystemReadability::readable},
      {"cancelled", ScanCompletion::cancelled(), std::nullopt, false, ScanCoverageOutcome::partial, "scan_cancelled",
       ScanFilesystemReadability::unknown},
      {"failed before reading", ScanCompletion::failed("gone"), std::nullopt, false, ScanCoverageOutcome::failed,
       "scan_failed", ScanFilesystemReadability::unreadable},
  };
  // All rows run on the same collector without a restart, so each finish must replace the previous
  // verdict. The cancelled row, for example, follows a readable one and still has to come out as
  // unknown.
  for (const Case& item : cases) {
    collector.finishInitialScan(item.completion, item.progress, item.recoveryPending, treeMetadata, 5);
    const ScanCoverageSnapshot& coverage = *collector.current();
    EXPECT_EQ(coverage.outcome(), item.outcome) << item.name;
    EXPECT_EQ(coverage.failureCode(), item.failureCode) << item.name;
    EXPECT_EQ(coverage.filesystemReadability(), item.readability) << item.name;
    EXPECT_TRUE(coverage.completedAt()) << item.name;
  }
}

TEST_F(VolumeCoverageCollectorTest, UnreadableItemsFollowTheScannersReplacementsAndTheLeadingCount) {
  collector.recordInitialScanUnreadable(unreadableUpdate("/r/a", 1));
  // /r/b takes the place of /r/a in the list, while the running total still rises to 2.
  collector.recordInitialScanUnreadable(unreadableUpdate("/r/b", 2, "/r/a"));
  collector.updateInitialScan(progressWith(4, 4, 1), 1);
  const std::optional<ScanUnreadableReport>& report = collector.current()->unreadableReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(pathsOf(report->observations), std::vector<std::string>{"/r/b"});
  EXPECT_EQ(report->observedCount, 4) << "the progress is ahead of the last update";
  EXPECT_EQ(report->expectedSystemRestrictionCount, 1);

  // A new scan starts from nothing.
  collector.beginInitialScan();
  // Zero progress and no updates since the restart must leave no report at all, rather than an
  // empty one.
  collector.updateInitialScan(progressWith(0), 1);
  EXPECT_FALSE(collector.current()->unreadableReport());
}

// Replacing a subtree also lowers the totals by the items it removes and judges the outcome again,
// so a partial scan can become complete and then partial once more.
TEST_F(VolumeCoverageCollectorTest, ARescannedSubtreeReplacesTheUnreadableItemsListedBelowIt) {
  collector.recordInitialScanUnreadable(unreadableUpdate("/r/locked", 1));
  collector.recordInitialScanUnreadable(unreadableUpdate("/r/locked/deeper", 2));
  collector.recordInitialScanUnreadable(unreadableUpdate("/r/lockedness", 3));
  collector.finishInitialScan(ScanCompletion::completed(), progressWith(3, 3, 0), false, treeMetadata, 5);
  // The starting point is three listed items with both counts at 3. The first replacement drops
  // /r/locked and /r/locked/deeper, leaving 3 - 2 = 1. Matching by plain string prefix would also
  // drop /r/lockedness.
  ASSERT_EQ(collector.current()->outcome(), ScanCoverageOutcome::partial);

  // The folder became readable: only the sibling whose name merely begins the same stays.
  collector.replaceSubtreeUnreadable("/r/locked", {}, 0, 0);
  const ScanCoverageSnapshot& readable = *collector.current();
  EXPECT_EQ(pathsOf(readable.unreadableReport()->observations), std::vector<std::string>{"/r/lockedness"});
  EXPECT_EQ(readable.unreadableReport()->observedCount, 1);
  EXPECT_EQ(readable.bestKnownProgress()->unreadableCount, 1);
  EXPECT_EQ(readable.bestKnownProgress()->skippedCount, 1);
  EXPECT_EQ(readable.outcome(), ScanCoverageOutcome::partial);

  // A rescan of the last one finds it readable; another finds a new item it cannot read.
  collector.replaceSubtreeUnreadable("/r/lockedness", {}, 0, 0);
  EXPECT_EQ(collector.current()->outcome(), ScanCoverageOutcome::complete);
  EXPECT_EQ(collector.current()->filesystemReadability(), ScanFilesystemReadability::readable);
  EXPECT_EQ(collector.current()->bestKnownProgress()->unreadableCount, 0);
  // The replacement may add items too: one observation with a count of 1 takes the unreadable
  // total from 0 to 1, which is enough to make the outcome partial.
  collector.replaceSubtreeUnreadable("/r/new", {ScanUnreadableObservation::classify("/r/new/x", EACCES)}, 1, 0);
  EXPECT_EQ(pathsOf(collector.current()->unreadableReport()->observations), std::vector<std::string>{"/r/new/x"});
  EXPECT_EQ(collector.current()->outcome(), ScanCoverageOutcome::partial);
  EXPECT_EQ(collector.current()->filesystemReadability(), ScanFilesystemReadability::partiallyReadable);
}

// The progress passed to an abort is a fallback: the 0 skipped already published is kept over the
// 9 offered here.
TEST_F(VolumeCoverageCollectorTest, AnAbortKeepsTheBestProgressAndFailsOnlyWithAReason) {
  collector.updateInitialScan(progressWith(0), 1);
  collector.abortInitialScan(std::nullopt, progressWith(9), treeMetadata, 2);
  EXPECT_EQ(collector.current()->outcome(), ScanCoverageOutcome::partial);
  EXPECT_EQ(collector.current()->bestKnownProgress()->skippedCount, 0) << "the snapshot's progress wins";
  EXPECT_EQ(collector.current()->failureCode(), "scan_aborted");

  // No scan is begun after this reset, so the abort must also work on a collector that was only
  // reset.
  collector.reset(2, ExclusionRules{});
  collector.abortInitialScan("volume disappeared", progressWith(9), treeMetadata, 2);
  EXPECT_EQ(collector.current()->outcome(), ScanCoverageOutcome::failed);
  EXPECT_EQ(collector.current()->failureReason(), "volume disappeared");
}

// /r/initial comes from the initial scan and /r/stale from a recovery that was then forgotten. The
// mount count of 1 proves that neither leaks into the finished recovery.
TEST_F(VolumeCoverageCollectorTest, AFullRecoveryReportsOnlyWhatItMetAndThePublicationsFollowIt) {
  collector.recordInitialScanRecords({boundaryRecord("/r/initial", ScanFilesystemBoundary::differentFilesystem)});
  collector.recordFullRecoveryRecords({boundaryRecord("/r/stale", ScanFilesystemBoundary::differentFilesystem)});
  collector.forgetFullRecovery();
  collector.recordFullRecoveryRecords({boundaryRecord("/r/mnt", ScanFilesystemBoundary::differentFilesystem)});
  collector.recordFullRecoveryUnreadable(unreadableUpdate("/r/locked", 1));
  collector.finishFullRecovery(progressWith(1, 1, 0), treeMetadata, 8);

  const ScanCoverageSnapshot& coverage = *collector.current();
  EXPECT_EQ(coverage.source(), ScanCoverageSource::fullRecovery);
  EXPECT_EQ(coverage.outcome(), ScanCoverageOutcome::partial);
  EXPECT_EQ(coverage.filesystemBoundaryCoverage().mountBoundaryCount, 1);
  EXPECT_EQ(coverage.filesystemBoundaryReport()->observations.at(0).path, "/r/mnt");
  EXPECT_EQ(pathsOf(coverage.unreadableReport()->observations), std::vector<std::string>{"/r/locked"});

  FilesystemMetadataCoverage later = treeMetadata;
  later.observationCount = 12;
  // A refresh changes the version from 8 to 9 and takes the new metadata, but the source stays
  // full recovery because no new scan took place.
  collector.refreshForPublication(later, 9);
  EXPECT_EQ(collector.current()->publishedVersion(), 9U);
  EXPECT_EQ(collector.current()->metadataCoverage().observationCount, 12);
  EXPECT_EQ(collector.current()->source(), ScanCoverageSource::fullRecovery);
}

}  // namespace
}  // namespace quorrel
