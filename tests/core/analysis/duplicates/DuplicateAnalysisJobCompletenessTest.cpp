/*
 * Pins when a duplicate analysis may be called complete, first from the two coverages alone and
 * then for a whole job as a viewer of some published version sees it. Scan coverages are built by
 * changing one field of a complete, readable scan, and job snapshots by applying an update to a
 * running one. The last test checks what such an update keeps and that equality notices a
 * difference in a single field.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/analysis/duplicates/jobs/DuplicateAnalysisCompleteness.h"

namespace quorrel::testing {
namespace {

using Reason = CompletenessReason;
using State = CompletenessState;

// Takes a plain function pointer, so the lambdas passed in cannot capture; their auto& parameter
// is deduced as Fields from this signature.
ScanCoverageSnapshot scanWith(void (*change)(ScanCoverageSnapshot::Fields&)) {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.filesystemReadability = ScanFilesystemReadability::readable;
  change(fields);
  return ScanCoverageSnapshot(fields);
}

TEST(DuplicateAnalysisCompletenessTest, NeedsACompleteRunOnAWholeReadableScanThatExcludedNothing) {
  const DuplicateAnalysisCoverage complete;
  DuplicateAnalysisCoverage incomplete;
  incomplete.isComplete = false;
  const ScanCoverageSnapshot whole = scanWith([](auto&) {});
  // The first case is the only one expected to be complete. Each later one departs from it in a
  // single respect, so a failure points at the rule that broke.
  const struct {
    const char* what;
    std::optional<DuplicateAnalysisCoverage> coverage;
    std::optional<ScanCoverageSnapshot> scan;
    bool expected;
  } cases[] = {
      {"both complete", complete, whole, true},
      {"no result yet", std::nullopt, whole, false},
      {"the engine skipped something", incomplete, whole, false},
      {"no scan coverage", complete, std::nullopt, false},
      {"a partial scan", complete, scanWith([](auto& f) { f.outcome = ScanCoverageOutcome::partial; }), false},
      {"partly readable",
       complete,
       scanWith([](auto& f) { f.filesystemReadability = ScanFilesystemReadability::partiallyReadable; }),
       false},
      {"a described exclusion", complete, scanWith([](auto& f) { f.exclusionDescriptors.resize(1); }), false},
      {"an undescribed exclusion rule", complete, scanWith([](auto& f) { f.undescribedExclusionRuleCount = 1; }),
       false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(isDuplicateAnalysisComplete(test.coverage, test.scan), test.expected) << test.what;
  }
}

TEST(DuplicateAnalysisCompletenessTest, AssessesAJobOnlyForTheViewersPublishedVersion) {
  DuplicateAnalysisJobSnapshot running;
  running.publishedVersion = 7;
  running.sourceScanCoverage = scanWith([](auto&) {});
  // applying returns a new snapshot and leaves running as it was, which is why the cancelled and
  // failed jobs below can start from it too.
  const DuplicateAnalysisJobSnapshot completed =
      running.applying(DuplicateAnalysisJobSnapshot::completion(DuplicateAnalysisResult{}, Clock::TimePoint{}));
  DuplicateAnalysisJobSnapshot unassessedScan = completed;
  // Even a finished run cannot count as complete when nothing is known about the scan it was based
  // on; it drops to partial.
  unassessedScan.sourceScanCoverage.reset();
  const DuplicateAnalysisJobSnapshot cancelled = running.applying(running.cancellation(Clock::TimePoint{}));
  const DuplicateAnalysisJobSnapshot failed = running.applying(running.failure(Clock::TimePoint{}));

  // A job published for version 7 tells a viewer of version 8 nothing, so it is treated like no
  // job at all. A cancelled job still gives a partial answer, a failed one none.
  const struct {
    const char* what;
    std::optional<DuplicateAnalysisJobSnapshot> job;
    std::uint64_t viewerVersion;
    DuplicateJobCompleteness expected;
  } cases[] = {
      {"no job", std::nullopt, 7, {State::unavailable, {Reason::contentVerificationNotRun}}},
      {"an earlier version", completed, 8, {State::unavailable, {Reason::contentVerificationNotRun}}},
      {"running", running, 7, {State::partial, {Reason::contentVerificationInProgress}}},
      {"completed", completed, 7, {State::complete, {}}},
      {"completed on an unassessed scan", unassessedScan, 7, {State::partial, {Reason::contentVerificationIncomplete}}},
      {"cancelled", cancelled, 7, {State::partial, {Reason::contentVerificationIncomplete}}},
      {"failed", failed, 7, {State::unavailable, {Reason::contentVerificationFailed}}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(DuplicateJobCompleteness::of(test.job, test.viewerVersion), test.expected) << test.what;
  }
}

TEST(DuplicateAnalysisJobSnapshotTest, UpdatesKeepTheRunsIdentityAndEveryFieldCountsForEquality) {
  DuplicateAnalysisJobSnapshot job;
  job.id = Uuid::random();
  job.rootPath = "/r";
  job.rootPaths = {"/r"};
  job.progress = {.visitedNodeCount = 3};
  const auto failed = job.applying(job.failure(Clock::TimePoint(std::chrono::seconds(5))));
  EXPECT_EQ(failed.id, job.id);
  EXPECT_EQ(failed.rootPaths, job.rootPaths);
  EXPECT_EQ(failed.progress, job.progress);
  EXPECT_EQ(failed.failureMessage, "Duplicate analysis could not be completed.");

  // Each copy differs from its source in one field, so an equality that left out finishedAt or the
  // progress would fail here.
  DuplicateAnalysisJobSnapshot otherFinish = failed;
  otherFinish.finishedAt = Clock::TimePoint(std::chrono::seconds(6));
  DuplicateAnalysisJobSnapshot otherProgress = job;
  otherProgress.progress.visitedNodeCount = 4;
  EXPECT_NE(failed, otherFinish);
  EXPECT_NE(job, otherProgress);
  EXPECT_NE(job, failed) << "same id, another state";
}

}  // namespace
}  // namespace quorrel::testing
