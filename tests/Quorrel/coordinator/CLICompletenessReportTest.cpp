/*
 * Checks how a scan's status, its coverage and the binding evidence become a completeness report
 * for the command line. The helpers build those inputs around one shared version, so a test shifts
 * a single version to make them disagree. A mismatch between status and evidence gives no report,
 * while a coverage of another version merely removes the subjects that rest on it. Without
 * coverage the state of the initial scan decides what is said about paths and bytes.
 */
#include "Quorrel/coordinator/CLICompletenessReport.h"

#include <gtest/gtest.h>

#include "tests/core/coverage/CompletenessTestSupport.h"

namespace quorrel {
namespace {

using Reason = CompletenessReason;
using State = CompletenessState;
using Subject = CompletenessSubject;

// Default version of status, evidence and coverage alike; tests use the values next to it, 6 and
// 8, for a mismatch.
constexpr std::uint64_t kVersion = 7;

// Everything but the kind is fixed, so a difference between two reports comes from volume against
// directory.
VolumeInfo sourceOfKind(ScanRootKind kind) {
  return VolumeInfo::make("/data", kind, std::nullopt, "data", true, false, false, true, "ext4", std::nullopt);
}

// Ties a report to the test root, to generation 3 and to the given published version; the first
// two are expected back in each assessment.
VolumeCompletenessBindingEvidence evidenceFor(std::uint64_t publishedVersion = kVersion) {
  return VolumeCompletenessBindingEvidence{testing::rootIdentity(), 3, publishedVersion};
}

// The current state stays idle and just the initial scan's state varies, so a report that differs
// between calls must have read the latter.
VolumeActorScanStatus completenessStatusOf(VolumeScanState initialScanState, std::optional<ScanCoverageSnapshot> coverage = {}) {
  VolumeActorScanStatus status;
  status.rootPath = "/data";
  status.scanState = VolumeScanState::idle;
  status.initialScanState = initialScanState;
  status.publishedVersion = kVersion;
  status.coverage = std::move(coverage);
  return status;
}

// Readable, complete and without any gaps added, so nothing in it lowers an assessment; the
// version alone can make it unusable.
ScanCoverageSnapshot cleanCoverage(std::uint64_t publishedVersion = kVersion) {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.publishedVersion = publishedVersion;
  fields.filesystemReadability = ScanFilesystemReadability::readable;
  return ScanCoverageSnapshot(std::move(fields));
}

// The part of an assessment that depends on the scan. Reasons are compared in order, as vectors
// are.
struct Line {
  Subject subject;
  State state;
  std::vector<Reason> reasons;
  friend bool operator==(const Line&, const Line&) = default;
};

// Gives an empty list when there is no report, so one comparison covers both a missing report and
// wrong contents.
std::vector<Line> linesOf(const std::optional<QuorrelCLICompletenessReport>& report) {
  std::vector<Line> lines;
  if (report) {
    for (const QuorrelCLICompletenessAssessment& assessment : report->assessments) {
      lines.push_back({assessment.subject, assessment.state, assessment.reasons});
    }
  }
  return lines;
}

// These three lines are expected whatever the initial scan's state; the bytes line joins them
// while that scan is not complete.
const Line kEligibility{Subject::analysisEligibility, State::complete, {}};
const Line kCapacity{Subject::physicalCapacityAccounting, State::unavailable, {Reason::capacityUnavailable}};
const Line kSnapshots{Subject::snapshotAttribution, State::unavailable, {Reason::snapshotAttributionUnknown}};
const Line kBytesIncomplete{Subject::indexedAllocatedBytes, State::partial, {Reason::enumerationIncomplete}};

TEST(CLICompletenessReportTest, WithoutCoverageTheScansLifecycleDecidesTheTreeOfPaths) {
  const VolumeInfo volume = sourceOfKind(ScanRootKind::volume);
  // A completed scan without coverage makes no statement on paths or bytes: those two subjects are
  // left out rather than called complete.
  EXPECT_EQ(linesOf(cliCompletenessReport(volume, completenessStatusOf(VolumeScanState::complete), evidenceFor())),
            (std::vector<Line>{kEligibility, kCapacity, kSnapshots}));
  // Idle counts as in progress, the same as scanning; an abort has a reason of its own. The bytes
  // are partial in all three, with the missing enumeration as their reason.
  const struct {
    VolumeScanState initialScanState;
    Reason reason;
  } cases[] = {{VolumeScanState::idle, Reason::scanInProgress},
               {VolumeScanState::scanning, Reason::scanInProgress},
               {VolumeScanState::aborted, Reason::scanAborted}};
  for (const auto& testCase : cases) {
    EXPECT_EQ(linesOf(cliCompletenessReport(volume, completenessStatusOf(testCase.initialScanState), evidenceFor())),
              (std::vector<Line>{kEligibility, kBytesIncomplete, kCapacity, kSnapshots,
                                 {Subject::treePathEnumeration, State::partial, {testCase.reason}}}))
        << rawValue(testCase.initialScanState);
  }
}

TEST(CLICompletenessReportTest, WithCoverageAllSixSubjectsAreReportedBoundToTheEvidence) {
  const auto report =
      cliCompletenessReport(sourceOfKind(ScanRootKind::volume), completenessStatusOf(VolumeScanState::complete, cleanCoverage()), evidenceFor());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->schemaVersion, 1);
  std::vector<std::string> subjects;
  for (const QuorrelCLICompletenessAssessment& assessment : report->assessments) {
    // Raw names are collected because the expected order is alphabetical by them, which the
    // indexed checks further down rely on.
    subjects.emplace_back(rawValue(assessment.subject));
    EXPECT_EQ(assessment.schemaVersion, 1);
    EXPECT_EQ(assessment.rootIdentity, testing::rootIdentity().opaqueValue());
    EXPECT_EQ(assessment.scope, CompletenessScope::wholeRoot);
    EXPECT_EQ(assessment.scanGeneration, 3U);
    EXPECT_EQ(assessment.publishedVersion, kVersion);
  }
  EXPECT_EQ(subjects, (std::vector<std::string>{"analysis_eligibility", "indexed_allocated_bytes", "optional_metadata",
                                                "physical_capacity_accounting", "snapshot_attribution",
                                                "tree_path_enumeration"}));
  // Index 1 is the indexed bytes and index 3 the physical capacity, going by the order just
  // checked.
  EXPECT_EQ(report->assessments[1].state, State::complete) << "the bytes are as complete as the tree of paths";
  EXPECT_EQ(report->assessments[3].state, State::unavailable) << "even for a complete scan of a whole volume";
}

TEST(CLICompletenessReportTest, AFolderIsReportedAsASubtree) {
  // Scope follows the kind of the root, not the progress of the scan, so an idle status will do.
  const auto report = cliCompletenessReport(sourceOfKind(ScanRootKind::directory), completenessStatusOf(VolumeScanState::idle), evidenceFor());
  ASSERT_TRUE(report);
  for (const QuorrelCLICompletenessAssessment& assessment : report->assessments) {
    EXPECT_EQ(assessment.scope, CompletenessScope::subtree);
  }
}

TEST(CLICompletenessReportTest, NoReportWithoutEvidenceOfTheStatussVersion) {
  const VolumeInfo volume = sourceOfKind(ScanRootKind::volume);
  EXPECT_EQ(cliCompletenessReport(volume, completenessStatusOf(VolumeScanState::complete), std::nullopt), std::nullopt);
  // Evidence for version 8 against a status of version 7 yields nothing, even though the scan is
  // complete.
  EXPECT_EQ(cliCompletenessReport(volume, completenessStatusOf(VolumeScanState::complete), evidenceFor(kVersion + 1)), std::nullopt)
      << "never a report bound to another version";
}

TEST(CLICompletenessReportTest, ACoverageOfAnotherVersionDropsOnlyTheSubjectsThatRestOnIt) {
  // Status and evidence agree on 7 while the coverage is of 6. Paths and bytes disappear, yet
  // optional metadata remains, which a status with no coverage at all does not report.
  const auto report = cliCompletenessReport(sourceOfKind(ScanRootKind::volume),
                                            completenessStatusOf(VolumeScanState::complete, cleanCoverage(kVersion - 1)), evidenceFor());
  std::vector<Subject> subjects;
  for (const Line& line : linesOf(report)) {
    subjects.push_back(line.subject);
  }
  EXPECT_EQ(subjects, (std::vector<Subject>{Subject::analysisEligibility, Subject::optionalMetadata,
                                            Subject::physicalCapacityAccounting, Subject::snapshotAttribution}));
}

}  // namespace
}  // namespace quorrel
