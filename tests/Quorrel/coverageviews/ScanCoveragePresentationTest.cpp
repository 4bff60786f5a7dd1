/*
 * Follows scan coverage from raw counters to the words on screen. Fields become a snapshot,
 * ScanCoverageInput cleans them up and adds the root and tier, ScanCoveragePresentation derives
 * facts, severity, summary and next steps, and ScanCoverageViewState turns those into labels,
 * icons and location lists. Most tests take the fields of a clean scan, change a few and compare
 * the outcome, so many expected texts rest on the defaults in cleanCoverageFields. Each call there
 * returns a fresh value, so a change in one test does not reach another.
 */
#include "Quorrel/coverageviews/ScanCoveragePresentation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Quorrel/coverageviews/ScanCoverageViewState.h"

namespace quorrel {
namespace {

using FactID = ScanCoverageFact::ID;
using RemedyID = ScanCoverageRemediation::ID;
using Severity = ScanCoverageSeverity;

// Groups digits in threes without depending on the locale, which keeps the expected texts fixed.
// It inserts from the right, so the positions still to be visited do not shift: 12345 gets one
// comma at index 2 and becomes 12,345. The loop stops before index 0, so 123456 gets no leading
// comma. The count must not be negative, because a minus sign would be counted as a digit.
std::string commaGrouped(std::int64_t count) {
  std::string digits = std::to_string(count);
  for (int index = static_cast<int>(digits.size()) - 3; index > 0; index -= 3) {
    digits.insert(static_cast<std::size_t>(index), ",");
  }
  return digits;
}

// A finished live scan of /data that met no gap: progress, complete metadata, nothing excluded.
ScanCoverageSnapshot::Fields cleanCoverageFields() {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.accessScope = ScanAccessScope::securityScopedAuthorizedRoot;
  // The initializer is positional. Of its numbers, 12345 and 2048 come back in the enumeration
  // fact as "12,345 entries; 2 KB".
  fields.bestKnownProgress = ScanProgress{"/data", 12345, 0, 0, std::nullopt, std::nullopt, 0, 0, 0, 2048, 1.0};
  // Here 41 is the number of observations and 40 the number of captured associations. The zeros
  // after them are the gap counters that the metadata test raises.
  fields.metadataCoverage = {FilesystemMetadataCapturePolicy::unbounded(), 41, 40, 0, 0, 0};
  // Default coverage reads as 0 mounted filesystems and 0 unidentified boundaries.
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{};
  return fields;
}

// Runs the chain from fields to presentation for a scan of /data. The fields are taken by value
// and moved from the copy, so a test can pass the same variable again after changing it.
ScanCoveragePresentation presentationOf(ScanCoverageSnapshot::Fields fields, bool snapshotTier = false) {
  return ScanCoveragePresentation::make(
      ScanCoverageInput::make(ScanCoverageSnapshot(std::move(fields)), "/data", snapshotTier), commaGrouped);
}

// Looks a fact up by its id, so a test does not depend on its position. The result refers into the
// presentation and must not be kept longer than it; a temporary presentation is fine within a
// single expression. The id has to be present, since the check does not end the function before
// the dereference.
const ScanCoverageFact& factOf(const ScanCoveragePresentation& presentation, FactID id) {
  const auto found = std::ranges::find(presentation.facts, id, &ScanCoverageFact::id);
  EXPECT_NE(found, presentation.facts.end());
  return *found;
}

// Keeps the presentation's order, so comparing the result with a vector checks which steps are
// offered and their order.
std::vector<RemedyID> remedyIDs(const ScanCoveragePresentation& presentation) {
  std::vector<RemedyID> ids;
  std::ranges::transform(presentation.remediation, std::back_inserter(ids), &ScanCoverageRemediation::id);
  return ids;
}

TEST(ScanCoveragePresentationTest, CleanLiveAndSnapshotScans) {
  const auto live = presentationOf(cleanCoverageFields());
  EXPECT_EQ(live.severity, Severity::satisfactory);
  EXPECT_EQ(live.summary, "Scan completed with no observed access or enrichment gaps.");
  EXPECT_TRUE(live.remediation.empty());
  // Eleven is the count without a failure; a failure code or reason adds a twelfth fact.
  ASSERT_EQ(live.facts.size(), 11u);
  EXPECT_EQ(factOf(live, FactID::enumeration).value, "12,345 entries; 2 KB");
  EXPECT_EQ(factOf(live, FactID::metadata).detail,
            "Captured item associations and observations: 40 captured associations across 41 observations.");
  EXPECT_EQ(factOf(live, FactID::exclusions).value, "0 rules; 0 observed matches");
  EXPECT_EQ(factOf(live, FactID::filesystemBoundaries).value, "0 mounted filesystems; 0 unidentified boundaries");
  EXPECT_EQ(factOf(live, FactID::scannedRoot).severity, Severity::satisfactory) << "both roots are the viewer's";
  // The searched sentence is 36 characters long, so a last match that starts 36 characters before
  // the end means the summary finishes with it.
  EXPECT_EQ(live.accessibilitySummary.rfind("Optional metadata: No reported gaps."),
            live.accessibilitySummary.size() - 36)
      << "no suggested actions when there are none";

  // Same fields with only the tier changed: severity goes from satisfactory to informational, and
  // a refresh is suggested although no gap was found.
  const auto snapshot = presentationOf(cleanCoverageFields(), true);
  EXPECT_EQ(snapshot.severity, Severity::informational);
  EXPECT_EQ(snapshot.summary, "Scan completed as a point-in-time snapshot.");
  EXPECT_EQ(remedyIDs(snapshot), std::vector{RemedyID::refreshSnapshot});

  // The view state of a clean scan: its green words, and nothing behind the facts.
  const auto state = ScanCoverageViewState::make(live);
  EXPECT_EQ(state.severityLabel, "No observed gaps");
  EXPECT_EQ(state.severitySystemImage, "checkmark.circle.fill");
  EXPECT_EQ(state.summaryAccessibilityLabel,
            "Scan coverage. No observed gaps. Scan completed with no observed access or enrichment gaps.");
  EXPECT_EQ(state.facts[0].accessibilityLabel,
            "Scanned root: /data. The scan root matches the supplied authorized root.");
  EXPECT_EQ(state.filesystemBoundaryObservedCount, 0);
  EXPECT_EQ(state.unreadableObservedCount, 0);
}

TEST(ScanCoveragePresentationTest, PartialOutcomesAndTerminalIssues) {
  struct Case {
    std::optional<std::string> code;
    std::optional<std::string> reason;
    std::string progressValue;
    std::size_t factCount;
    std::optional<std::string> failureValue;
  };
  // The rows separate the two failure inputs. Neither one gives no failure fact. A code alone
  // marks the lifecycle as aborted and gets a stock detail. A reason alone leaves the lifecycle
  // finished, uses "scan_failed" as the value and shows the reason as the detail.
  for (const Case& c : {Case{std::nullopt, std::nullopt, "Finished", 11, std::nullopt},
                        Case{"enumeration_timeout", std::nullopt, "Aborted", 12, "enumeration_timeout"},
                        Case{std::nullopt, "The disk went away.", "Finished", 12, "scan_failed"}}) {
    auto fields = cleanCoverageFields();
    fields.outcome = ScanCoverageOutcome::partial;
    fields.failureCode = c.code;
    fields.failureReason = c.reason;
    const auto presentation = presentationOf(fields);
    EXPECT_EQ(factOf(presentation, FactID::lifecycle).value, c.progressValue);
    ASSERT_EQ(presentation.facts.size(), c.factCount);
    if (c.failureValue) {
      // The failure fact is checked at the back of the list because it is added after the usual
      // eleven.
      EXPECT_EQ(presentation.facts.back().value, *c.failureValue);
      EXPECT_EQ(presentation.facts.back().severity, Severity::warning);
      EXPECT_EQ(presentation.facts.back().detail, c.reason.value_or("No additional failure detail was retained."));
    }
    // Scanning again is offered because of the code, not the outcome: all three rows are partial
    // and only the middle one gets it.
    EXPECT_EQ(std::ranges::count(remedyIDs(presentation), RemedyID::scanAgain), c.code ? 1 : 0);
  }
}

TEST(ScanCoveragePresentationTest, ScanningWithoutProgressAndWithNegativeCounters) {
  auto scanning = cleanCoverageFields();
  scanning.outcome = ScanCoverageOutcome::inProgress;
  scanning.bestKnownProgress = std::nullopt;
  // Zero observations mean pending while the scan is in progress. In a completed scan the same
  // zeros mean unavailable, as the metadata test shows.
  scanning.metadataCoverage = {FilesystemMetadataCapturePolicy::unbounded(), 0, 0, 0, 0, 0};
  const auto presentation = presentationOf(scanning);
  EXPECT_EQ(factOf(presentation, FactID::enumeration).value, "No counters available");
  EXPECT_EQ(factOf(presentation, FactID::enumeration).detail, "The first progress observation has not arrived yet.");
  // The number of rules is known from the configuration even without progress, but the number of
  // matches is not, so it is reported as unavailable and not as 0.
  EXPECT_EQ(factOf(presentation, FactID::exclusions).value, "0 rules; observations unavailable");
  EXPECT_EQ(factOf(presentation, FactID::exclusions).severity, Severity::attention);
  EXPECT_EQ(presentation.metadataState, ScanCoveragePresentation::MetadataState::pending);
  EXPECT_EQ(presentation.summary, "Scan coverage is still being measured.");
  EXPECT_TRUE(presentation.accessibilitySummary.ends_with(
      "Optional metadata: Pending. Suggested actions: Wait for completion."));

  auto negative = cleanCoverageFields();
  // Negative counters are raised to 0 in the input, before any text is built. With no descriptors
  // and -2 undescribed rules the configured count is 0, not -2.
  negative.bestKnownProgress->unreadableCount = -4;
  negative.bestKnownProgress->excludedCount = -3;
  negative.undescribedExclusionRuleCount = -2;
  const auto input = ScanCoverageInput::make(ScanCoverageSnapshot(negative), "/data", false);
  EXPECT_EQ(input.observedUnreadableCount, 0);
  EXPECT_EQ(input.exclusions.observedMatchCount, 0);
  EXPECT_EQ(input.exclusions.configuredRuleCount, 0);
  EXPECT_EQ(input.exclusions.undescribedRuleCount, 0);
  EXPECT_FALSE(input.exclusions.prunedDescendantsWithoutEnumeration);
}

TEST(ScanCoveragePresentationTest, UnreadablePathsOutrankBoundariesAndRulesAreListedUpToTwenty) {
  auto fields = cleanCoverageFields();
  // A count of 1 brings out the singular forms, "1 observed path" and "1 unidentified boundary",
  // next to the plural of 2 mounted filesystems.
  fields.bestKnownProgress->unreadableCount = 1;
  fields.bestKnownProgress->excludedCount = 2;
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{2, 1};
  // Makes rule_0 to rule_24, of which only the first is built in. The detail lists 20 and says
  // "plus 5 more", and the one undescribed rule added below brings the total to 26.
  for (int index = 0; index < 25; ++index) {
    fields.exclusionDescriptors.push_back({"rule_" + std::to_string(index),
                                           index == 0 ? ScanExclusionOrigin::builtIn : ScanExclusionOrigin::custom,
                                           "*.tmp" + std::to_string(index)});
  }
  fields.undescribedExclusionRuleCount = 1;
  const auto presentation = presentationOf(fields);
  EXPECT_EQ(presentation.severity, Severity::warning);
  EXPECT_EQ(presentation.summary, "Scan completed with 1 observed unreadable path.");
  EXPECT_EQ(factOf(presentation, FactID::unreadablePaths).value, "1 observed path");
  EXPECT_EQ(factOf(presentation, FactID::filesystemBoundaries).value, "2 mounted filesystems; 1 unidentified boundary");
  EXPECT_EQ(factOf(presentation, FactID::filesystemBoundaries).severity, Severity::attention);
  const std::string detail = *factOf(presentation, FactID::exclusions).detail;
  EXPECT_TRUE(detail.starts_with("Values are configured rules and observed matches. Matched directory descendants"));
  EXPECT_NE(detail.find("Active rules: Built-in: *.tmp0 [rule_0]; Custom: *.tmp1 [rule_1]; "), std::string::npos);
  EXPECT_NE(detail.find("[rule_19]; plus 5 more. 1 active rule has no display descriptor."), std::string::npos);
  // The twenty-first rule is the first to be left out. The listed rule_2 cannot match this search,
  // because a closing bracket follows its 2.
  EXPECT_EQ(detail.find("rule_20"), std::string::npos);
  EXPECT_EQ(factOf(presentation, FactID::exclusions).value, "26 rules; 2 observed matches");
  // The boundaries fact has attention severity but adds no step of its own.
  EXPECT_EQ(remedyIDs(presentation), (std::vector{RemedyID::reviewUnreadableLocations, RemedyID::reviewExclusions}));

  // Exactly 20 described rules is the edge: all are listed and the "plus more" part disappears, as
  // does the sentence about undescribed rules.
  fields.exclusionDescriptors.resize(20);
  fields.undescribedExclusionRuleCount = 0;
  EXPECT_TRUE(factOf(presentationOf(fields), FactID::exclusions).detail->ends_with("[rule_19]."));
}

TEST(ScanCoveragePresentationTest, MetadataStatesAndTheirNextSteps) {
  using MetadataState = ScanCoveragePresentation::MetadataState;
  struct Case {
    FilesystemMetadataCoverage coverage;
    MetadataState state;
    std::string value;
    std::optional<RemedyID> remedy;
  };
  const auto unbounded = FilesystemMetadataCapturePolicy::unbounded();
  // The rows show which condition wins. A disabled policy counts even when 5 observations have 5
  // captures. A nonzero last counter means the capture limit was reached, although another gap
  // counter is 1 as well. Gaps without it are partial, and 5 observations with no captures are
  // unavailable, just like no observations at all.
  for (const Case& c : {Case{{FilesystemMetadataCapturePolicy::disabled(), 5, 5, 0, 0, 0},
                             MetadataState::disabled,
                             "Disabled",
                             RemedyID::enableMetadata},
                        Case{{unbounded, 5, 5, 1, 0, 2},
                             MetadataState::budgetTruncated,
                             "Capture limit reached",
                             RemedyID::increaseMetadataBudget},
                        Case{{unbounded, 5, 5, 1, 1, 0}, MetadataState::partial, "Partial", RemedyID::retryMetadata},
                        Case{{unbounded, 5, 0, 0, 0, 0}, MetadataState::unavailable, "Unavailable", RemedyID::retryMetadata},
                        Case{{unbounded, 0, 0, 0, 0, 0}, MetadataState::unavailable, "Unavailable", RemedyID::retryMetadata}}) {
    auto fields = cleanCoverageFields();
    fields.metadataCoverage = c.coverage;
    const auto presentation = presentationOf(fields);
    EXPECT_EQ(presentation.metadataState, c.state) << c.value;
    EXPECT_EQ(factOf(presentation, FactID::metadata).value, c.value);
    // Comparing with a one-element vector also proves that no other step is offered. Each row has
    // to name a remedy, because it is dereferenced here.
    EXPECT_EQ(remedyIDs(presentation), std::vector{*c.remedy}) << c.value;
  }
  auto partial = cleanCoverageFields();
  partial.metadataCoverage = {unbounded, 5, 5, 1, 1, 0};
  // The two gap counters of 1 are added up to give "2 observations".
  EXPECT_EQ(factOf(presentationOf(partial), FactID::metadata).detail,
            "2 observations lacked optional metadata; file-size scanning continued.");
  EXPECT_EQ(presentationOf(partial).summary, "File-size scanning completed; optional metadata coverage is incomplete.");
}

TEST(ScanCoveragePresentationTest, RootsThatDifferAskToReviewTheScope) {
  auto input = ScanCoverageInput::make(ScanCoverageSnapshot(cleanCoverageFields()), "/data", false);
  // The input is edited after it was made, because the factory gives it an authorized root that
  // matches the scan root. Now /data is scanned under an authorization for /, and both root facts
  // ask for attention.
  input.authorizedRoot = "/";
  // An aborted lifecycle adds the step to scan again, which comes ahead of the scope review.
  input.lifecycle = ScanCoverageInput::Lifecycle::aborted;
  const auto presentation = ScanCoveragePresentation::make(input, commaGrouped);
  EXPECT_EQ(presentation.facts[0].severity, Severity::attention);
  EXPECT_EQ(presentation.facts[1].severity, Severity::attention);
  EXPECT_EQ(remedyIDs(presentation), (std::vector{RemedyID::scanAgain, RemedyID::reviewScope}));
}

TEST(ScanCoverageViewStateTest, BoundaryAndUnreadableFieldsWithAndWithoutReports) {
  auto fields = cleanCoverageFields();
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{2, 1};
  fields.bestKnownProgress->unreadableCount = 7;
  auto withoutReports = ScanCoverageViewState::make(presentationOf(fields));
  // The observed count is the sum of 2 mounted filesystems and 1 unidentified boundary. With no
  // report to name any of them, all 3 count as omitted.
  EXPECT_EQ(withoutReports.filesystemBoundaryObservedCount, 3);
  EXPECT_EQ(withoutReports.filesystemBoundaryOmittedCount, 3);
  EXPECT_FALSE(withoutReports.filesystemBoundaryReportIsAvailable);
  EXPECT_TRUE(withoutReports.filesystemBoundaryLocations.empty());
  // Without an unreadable report the 7 from the progress counter is still shown, with an empty
  // list of items.
  EXPECT_EQ(withoutReports.unreadableItemsSnapshot(), (UnreadableItemsSnapshot{7, 0, 7, 7, false, {}}));

  ScanFilesystemBoundaryReport boundaries;
  boundaries.observations = {{"/data/mnt", ScanCoverageBoundaryReason::mountBoundary},
                             {"/data/odd", ScanCoverageBoundaryReason::filesystemIdentityUnavailable}};
  // The report holds 2 locations and 4 omitted ones, 6 in all, against 3 in the coverage counts.
  // This mismatch reveals the source of each field: the observed count comes from the coverage,
  // the omitted count from the report.
  boundaries.omittedObservationCount = 4;
  fields.filesystemBoundaryReport = boundaries;
  ScanUnreadableReport unreadable;
  unreadable.observations = {
      {"/data/secret", ScanUnreadableReason::permissionDenied, ScanUnreadableClassification::other, std::nullopt}};
  // One listed item and 2 omitted ones make up the 3 observed.
  unreadable.observedCount = 3;
  unreadable.otherCount = 3;
  unreadable.omittedObservationCount = 2;
  fields.unreadableReport = unreadable;
  const auto state = ScanCoverageViewState::make(presentationOf(fields));
  EXPECT_EQ(state.filesystemBoundaryObservedCount, 3) << "the coverage counts, not the report's";
  EXPECT_EQ(state.filesystemBoundaryOmittedCount, 4);
  using Location = ScanCoverageViewState::FilesystemBoundaryLocation;
  // The flag in each location is true for a mounted filesystem and false where the identity was
  // unavailable.
  EXPECT_EQ(
      state.filesystemBoundaryLocations,
      (std::vector<Location>{{"/data/mnt", "Mounted filesystem \u2014 outside this scan's filesystem scope", true},
                             {"/data/odd", "Filesystem identity unavailable \u2014 not traversed for safety", false}}));
  // Once there is a report, the snapshot equals one built from the report alone, so the 7 in the
  // progress counter no longer appears.
  EXPECT_EQ(state.unreadableItemsSnapshot(), UnreadableItemsSnapshot::make(unreadable, 0));
  EXPECT_EQ(state.severityLabel, "Coverage warning");
}

}  // namespace
}  // namespace quorrel
