/*
 * Pins the wording that tells a user how complete a duplicate analysis is: how many groups are
 * shown, how much space was measured, and which limits or unreadable files narrowed the search.
 * The functions under test turn results, reclaim summaries and scan snapshots into text, so each
 * test builds a small input and compares whole strings. Optional sentences appear only when their
 * figures call for them, and the order of the lines is part of what is checked.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Quorrel/duplicates/DuplicateCoverageDisclosure.h"
#include "tests/Quorrel/duplicates/DuplicateGroupFixtures.h"
#include "tests/platform/text/ScopedUserLocale.h"

namespace quorrel::testing {
namespace {

// Stands in for the byte formatter the reclaim texts take as an argument. A bare number in
// brackets, such as <800>, shows which amount was inserted without depending on unit rounding.
std::string bracketedBytes(std::int64_t bytes) { return "<" + std::to_string(bytes) + ">"; }

DuplicateAnalysisResult resultWithIssues(std::vector<DuplicateAnalysisIssue> issues) {
  DuplicateAnalysisResult result;
  // Emptiness has to be read before the next line moves the vector away.
  result.coverage.isComplete = issues.empty();
  result.coverage.issues = std::move(issues);
  return result;
}

// Only the number of exclusion descriptors matters to the texts, so they are left
// default-constructed.
ScanCoverageSnapshot sourceScan(ScanCoverageOutcome outcome, int descriptors = 0, std::int64_t undescribed = 0) {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = outcome;
  fields.exclusionDescriptors.resize(static_cast<std::size_t>(descriptors));
  fields.undescribedExclusionRuleCount = undescribed;
  return ScanCoverageSnapshot(fields);
}

TEST(DuplicateCoverageDisclosureTest, GroupCountTextsLeadWithTheVerifiedCount) {
  // Fixes the locale for the whole test, since the comma in "12,345" depends on it.
  const ScopedUserLocale english("en_US", u"UTC");
  struct Case {
    std::int64_t shown, verified;
    std::string text, accessibility;
  };
  // Text and accessibility label differ only when groups are hidden. With 0 shown of 1 verified
  // both mention the gap; with 3 shown of 2 verified nothing is hidden, so the verified count
  // stands alone.
  const Case cases[] = {
      {0, 0, "0 duplicate groups", "0 duplicate groups"},
      {1, 1, "1 duplicate group", "1 duplicate group"},
      {0, 1, "1 duplicate group \u00B7 showing 0", "1 duplicate group found, 0 shown"},
      {1000, 12345, "12,345 duplicate groups \u00B7 showing 1,000", "12,345 duplicate groups found, 1,000 shown"},
      {3, 2, "2 duplicate groups", "2 duplicate groups"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(duplicateGroupCountText(c.shown, c.verified), c.text);
    EXPECT_EQ(duplicateGroupCountAccessibilityText(c.shown, c.verified), c.accessibility);
  }
  // The hidden count is the difference, 5 - 2 = 3. When shown exceeds verified there is no
  // remainder, and the text says that everything is shown.
  EXPECT_EQ(duplicateGroupLimitHelpText(2, 5),
            "3 more verified groups are not shown. Quorrel keeps the 2 groups that would free the most space and drops "
            "the rest; run the analysis on a smaller folder, or raise the minimum file size, to see them.");
  EXPECT_EQ(duplicateGroupLimitHelpText(3, 2), "Every verified duplicate group is shown.");
}

TEST(DuplicateCoverageDisclosureTest, ReclaimHelpAndCaptionSayWhatWasMeasured) {
  const DuplicatePhysicalReclaimSummary allMeasured{.measuredGroupCount = 3, .distinctDuplicateBytes = 9};
  EXPECT_EQ(physicalReclaimHelpText(allMeasured, bracketedBytes),
            "Measured from the filesystem's extent maps for 3 of 3 groups, beyond one retained copy in each.");
  EXPECT_EQ(unmeasuredReclaimCaption(allMeasured, bracketedBytes), std::nullopt);

  // With no measured group the sentence about extent maps is left out, and the caption speaks of
  // "any of these" because there is no measured figure to add to.
  const DuplicatePhysicalReclaimSummary noneMeasured{.unmeasuredGroupCount = 4,
                                                     .unmeasuredAllocatedBytesUpperBound = 800};
  EXPECT_EQ(physicalReclaimHelpText(noneMeasured, bracketedBytes),
            "4 groups have no reconciled extent map. Their combined allocation is at most <800>; how much of it is "
            "distinct is unknown, so it is not added to the figure above.");
  EXPECT_EQ(unmeasuredReclaimCaption(noneMeasured, bracketedBytes),
            "Quorrel could not measure shared storage for any of these 4 groups");

  // Sets every field that contributes a line, so the help text must contain all four in this
  // order. The total in "3 of 4" is the 3 measured plus the 1 unmeasured group.
  const DuplicatePhysicalReclaimSummary mixed{.measuredGroupCount = 3,
                                              .sharedBytesWithinGroup = 70,
                                              .unmeasuredGroupCount = 1,
                                              .unmeasuredAllocatedBytesUpperBound = 500,
                                              .isSaturated = true};
  EXPECT_EQ(physicalReclaimHelpText(mixed, bracketedBytes),
            "Measured from the filesystem's extent maps for 3 of 4 groups, beyond one retained copy in each.\n"
            "<70> inside those groups is already shared on disk and is excluded, because deleting a copy does not "
            "return it.\n"
            "1 group has no reconciled extent map. Their combined allocation is at most <500>; how much of it is "
            "distinct is unknown, so it is not added to the figure above.\n"
            "Byte totals saturated, so these figures are lower bounds.");
  EXPECT_EQ(unmeasuredReclaimCaption(mixed, bracketedBytes),
            "plus up to <500> more that Quorrel could not measure (1 of 4 groups)");
  // A summary without groups yields an empty string, not a sentence about zero groups.
  EXPECT_EQ(physicalReclaimHelpText({}, bracketedBytes), "");
}

// Here the overflow flag sits on a single group and has to travel through
// DuplicatePhysicalReclaimSummary::of before the text can mention it. The final sentence alone is
// compared, as the rest is covered above.
TEST(DuplicateCoverageDisclosureTest, AnOverflowedBoundAloneSaysTheTotalsAreLowerBounds) {
  DuplicateAnalysisResult result;
  VerifiedDuplicateGroup group = duplicateTestGroup("duplicate-000001", 10, {{{"/a"}}, {{"/b"}}});
  group.allocatedBytesUpperBound = std::numeric_limits<std::int64_t>::max();
  group.allocatedByteUpperBoundOverflowed = true;
  result.groups.push_back(group);
  EXPECT_TRUE(physicalReclaimHelpText(DuplicatePhysicalReclaimSummary::of(result), bracketedBytes)
                  .ends_with("Byte totals saturated, so these figures are lower bounds."));
}

TEST(DuplicateCoverageDisclosureTest, LimitationsSortByRankThenSummaryAndNameTheFirstTwo) {
  using Code = DuplicateAnalysisIssueCode;
  // Given out of order on purpose: the result limit outranks unreadable metadata, which outranks
  // the changed file. The issue with a count of 0 is dropped. The summary stops after two entries,
  // while the detail lists all three and ends with the scan outcome.
  const auto result = resultWithIssues(
      {{Code::metadataUnreadable, 2}, {Code::changedDuringRead, 1}, {Code::resultLimitReached, 7}, {Code::fullReadFailed, 0}});
  const auto partial = sourceScan(ScanCoverageOutcome::partial);
  EXPECT_EQ(duplicateCoverageSummaryText(result, partial), "7 more groups not shown \u00B7 2 files unreadable");
  EXPECT_EQ(duplicateCoverageDetailText(result, partial),
            "Analysis limit: 7 verified groups were not shown.\n"
            "Filesystem metadata: 2 files could not be read.\n"
            "changedDuringRead: 1\n"
            "Source scan outcome: partial.");

  // Equal summaries keep their order; "12" sorts before "3" as text.
  const auto twins = resultWithIssues(
      {{Code::candidatePathMemoryLimitReached, 3}, {Code::candidateLimitReached, 3}, {Code::notRegularFile, 12},
       {Code::unknownResidency, 3}});
  const auto limitations = duplicateCoverageLimitations(twins, std::nullopt);
  ASSERT_EQ(limitations.size(), 4U);
  EXPECT_EQ(limitations[0].detail, "Memory limit: 3 candidate paths were not retained.");
  EXPECT_EQ(limitations[1].detail, "Analysis limit: 3 candidate objects were not inspected.");
  // Codes without wording of their own appear under their raw name, here and in the
  // "changedDuringRead: 1" line above.
  EXPECT_EQ(limitations[2].summary, "12 notRegularFile");
  EXPECT_EQ(limitations[3].summary, "3 unknownResidency");
}

// With no issue and a complete scan there is nothing to name, so the summary falls back to a
// general phrase and the detail stays empty. A missing scan snapshot is reported as missing
// evidence, and not treated like a complete scan.
TEST(DuplicateCoverageDisclosureTest, SourceScanLinesFollowItsEvidence) {
  const auto clean = resultWithIssues({});
  EXPECT_EQ(duplicateCoverageSummaryText(clean, sourceScan(ScanCoverageOutcome::complete)), "Partial coverage");
  EXPECT_EQ(duplicateCoverageDetailText(clean, sourceScan(ScanCoverageOutcome::complete)), "");
  EXPECT_EQ(duplicateCoverageDetailText(clean, std::nullopt), "Source scan coverage evidence is unavailable.");
  EXPECT_EQ(duplicateCoverageDetailText(clean, sourceScan(ScanCoverageOutcome::complete, 1)),
            "Source scan scope: 1 exclusion rules were applied before duplicate analysis.");
  // Without a result the scan outcome is the only source left for the summary.
  EXPECT_EQ(duplicateCoverageSummaryText(std::nullopt, sourceScan(ScanCoverageOutcome::inProgress)),
            "source scan in_progress");
}

}  // namespace
}  // namespace quorrel::testing
