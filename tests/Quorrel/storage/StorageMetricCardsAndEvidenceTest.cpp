/*
 * Pins the figures and wording of the storage metric cards, of the reason given when the capacity
 * bar can't be drawn, and of the evidence details on boundaries, unreadable items and exclusion
 * rules. The card tests fill in an accounting result by hand. The evidence tests build a scan's
 * coverage with coverageWith() and hand it to the presentations, which weigh the counts observed
 * against the paths a report retained, if there is a report. No widget is involved.
 */
#include <gtest/gtest.h>

#include "Quorrel/storage/StorageEvidenceDetails.h"
#include "Quorrel/storage/StorageMetricCardContent.h"
#include "tests/platform/text/ScopedUserLocale.h"

namespace quorrel {
namespace {

using Scope = StorageAccountingScanScope;

TEST(StorageMetricCardTest, ZeroIsAFigureAndOnlyAMissingReadingIsUnavailable) {
  StorageAccountingResult result;
  result.scanScope = Scope::unknown;
  // Zero is set on purpose, while the residual is left unset: the first must read as a figure, the
  // second as "Unavailable".
  result.basicFreeBytes = 0;
  const auto free = StorageMetricCardContent::of(StorageMetricKind::basicFree, result);
  EXPECT_EQ(free.value, "Zero KB");
  EXPECT_FALSE(free.isUnavailable);
  const auto residual = StorageMetricCardContent::of(StorageMetricKind::residual, result);
  EXPECT_EQ(residual.value, "Unavailable");
  EXPECT_TRUE(residual.isUnavailable);
  EXPECT_EQ(residual.explainLabel(), "Explain Unscanned volume, system, shared, or unexplained");
  EXPECT_EQ(residual.description, "Includes storage outside the selected scan root; not an attribution of system data");
  // Once the scan covers the whole volume, nothing unscanned can be part of the residual, so the
  // title loses that word.
  result.scanScope = Scope::wholeVolume;
  EXPECT_EQ(StorageMetricCardContent::of(StorageMetricKind::residual, result).explainLabel(),
            "Explain System, shared, or unexplained");
}

TEST(StorageMetricCardTest, TheBarUnavailableReasonFollowsConsistencyThenScope) {
  struct Case {
    StorageAccountingConsistency consistency;
    Scope scope;
    std::string_view reasonStart;
  };
  // Consistency is judged first: the second row covers only a subtree, yet its reason speaks of a
  // missing value, not of the folder. Scope decides only between consistent results, and a
  // consistent whole volume leaves the remainder as the reason.
  const std::vector<Case> cases{
      {StorageAccountingConsistency::inconsistent, Scope::wholeVolume, "The readings conflict"},
      {StorageAccountingConsistency::indeterminate, Scope::subtree, "At least one value"},
      {StorageAccountingConsistency::consistent, Scope::unknown, "The scan covers a selected folder"},
      {StorageAccountingConsistency::consistent, Scope::wholeVolume, "The unexplained remainder"},
  };
  for (const Case& tested : cases) {
    StorageAccountingResult result;
    result.consistency = tested.consistency;
    result.scanScope = tested.scope;
    EXPECT_TRUE(StorageAccountingBarUnavailable::reason(result).starts_with(tested.reasonStart)) << tested.reasonStart;
  }
}

// Builds coverage in which boundaries, report and undescribed rules vary. A report of nullopt
// stands for a scan that kept counts but no paths.
ScanCoverageSnapshot coverageWith(std::int64_t mountBoundaries, std::int64_t identityBoundaries,
                                  std::optional<ScanFilesystemBoundaryReport> report, std::int64_t undescribedRules) {
  ScanCoverageSnapshot::Fields fields;
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{mountBoundaries, identityBoundaries};
  fields.filesystemBoundaryReport = std::move(report);
  fields.undescribedExclusionRuleCount = undescribedRules;
  ScanProgress progress;
  // Fixed for every snapshot: the negative count must be shown as 0, and the single unreadable
  // item brings out the singular wording.
  progress.excludedCount = -4;
  progress.unreadableCount = 1;
  fields.bestKnownProgress = progress;
  return ScanCoverageSnapshot(std::move(fields));
}

TEST(StorageEvidenceDetailsTest, BoundaryCountsRetainedPathsAndWhatWasLeftOut) {
  // Pins digit grouping for the whole test, so 1234 reads "1,234" whatever the machine's locale.
  const testing::ScopedUserLocale english("en_US", u"UTC");
  ScanFilesystemBoundaryReport report;
  // The one retained path is of the identity kind, so it counts towards identity boundaries and
  // not towards mounts.
  report.observations = {{"/mnt/backup", ScanCoverageBoundaryReason::filesystemIdentityUnavailable}};
  const auto withReport = coverageWith(3, 1, report, 0);
  const auto mount = StorageBoundaryDetailsPresentation::mountBoundaries(withReport);
  EXPECT_EQ(mount.mountLabel(), "Show 3 boundary paths");
  EXPECT_EQ(mount.mountEmptyMessage(), "No exact mount-boundary path was retained in the bounded report.");
  // Three mounts observed and none retained leave 3 omitted; below, one identity boundary observed
  // and one retained leave 0, and then there is no line at all.
  EXPECT_EQ(mount.mountOmittedLine(), "3 additional mount-boundary paths were not retained.");
  const auto identity = StorageBoundaryDetailsPresentation::identityBoundaries(withReport);
  EXPECT_EQ(identity.identityLabel(), "Show 1 unverified path");
  EXPECT_EQ(identity.locations.size(), 1U);
  EXPECT_EQ(identity.omittedLine(), std::nullopt);

  const auto countOnly = coverageWith(1234, 2, std::nullopt, 0);
  const auto mountOnly = StorageBoundaryDetailsPresentation::mountBoundaries(countOnly);
  EXPECT_EQ(mountOnly.mountLabel(), "Show 1,234 boundary paths") << "grouped digits";
  EXPECT_EQ(mountOnly.mountOmittedLine(), std::nullopt) << "without a report only the count was kept";
  // The two kinds differ without a report: the mount side says nothing about omissions, while the
  // identity side counts both of its 2 as not retained.
  EXPECT_EQ(StorageBoundaryDetailsPresentation::identityBoundaries(countOnly).omittedLine(),
            "2 additional paths were not retained.");

  // No coverage at all counts as zero boundaries, and the empty message asks for a new scan,
  // because there is no report that could have listed a path.
  const auto none = StorageBoundaryDetailsPresentation::mountBoundaries(std::nullopt);
  EXPECT_EQ(none.observedCount, 0);
  EXPECT_EQ(none.mountEmptyMessage(), "This scan retained only the boundary count. Scan again to collect the exact path.");
}

TEST(StorageEvidenceDetailsTest, UnreadableAndExclusionWording) {
  const auto coverage = coverageWith(0, 0, std::nullopt, 1234);
  const auto unreadable = StorageUnreadableDetailsPresentation::of(coverage);
  EXPECT_EQ(unreadable.buttonTitle(), "View 1 Unreadable Item\u2026");
  EXPECT_EQ(unreadable.omittedCount, 1) << "without a report every observed item is omitted";
  EXPECT_EQ(unreadable.snapshot.observedCount, 1) << "the window lists from the count alone";
  EXPECT_FALSE(unreadable.snapshot.reportIsAvailable);

  // The false says that no rescan can be offered now, which selects the "already running" wording
  // for help and hint.
  const auto exclusions = StorageExclusionDetailsPresentation::of(coverage, false);
  EXPECT_EQ(exclusions.label(), "Show 1234 active rules") << "plain digits";
  EXPECT_EQ(exclusions.observedMatchCount, 0) << "a negative count shows as 0";
  EXPECT_EQ(exclusions.undescribedLine(), "1234 active rules have no display pattern.");
  // The 1234 undescribed rules already have their own line. The general remark appears only
  // further down, where no rule is known of.
  EXPECT_EQ(exclusions.noDescriptionsLine(), std::nullopt);
  EXPECT_EQ(exclusions.rescanHelp(), "Disabled \u2014 a scan is already running");
  EXPECT_EQ(exclusions.rescanHint(), "Unavailable while a scan is already in progress");
  // Set up by hand, since coverageWith() can't produce a match count of 1.
  StorageExclusionDetailsPresentation one;
  one.observedMatchCount = 1;
  EXPECT_TRUE(one.matchedLine().starts_with("1 paths matched during enumeration. "))
      << "the same wording for every count";
  EXPECT_EQ(StorageExclusionDetailsPresentation::manageHelp(false),
            "Settings routing isn\u2019t available in this context");

  const auto bare = StorageExclusionDetailsPresentation::of(std::nullopt, true);
  EXPECT_EQ(bare.label(), "Show 0 active rules");
  EXPECT_EQ(bare.noDescriptionsLine(), "This scan retained the observed match count but no rule descriptions.");
  EXPECT_EQ(StorageUnreadableDetailsPresentation::buttonHelp(false),
            "Unreadable Items \u2014 no retained path list is available");

  // The section follows from the evidence identifier; one that has no details of its own maps to
  // none.
  EXPECT_EQ(storageEvidenceSection("mount_boundary_count"), StorageEvidenceSection::mountBoundary);
  EXPECT_EQ(storageEvidenceSection("nonzero_excluded_count"), StorageEvidenceSection::exclusion);
  EXPECT_EQ(storageEvidenceSection("capacity_missing"), StorageEvidenceSection::none);
}

}  // namespace
}  // namespace quorrel
