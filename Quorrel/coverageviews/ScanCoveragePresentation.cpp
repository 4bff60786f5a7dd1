/*
 * Builds the readable coverage report of one scan from its flattened input. The metadata state is
 * worked out first, because the metadata fact, the summary and the suggested actions all depend on
 * it. Separate helpers then produce the facts in display order, and the report takes the highest
 * severity among them. The summary names just the most important finding, while the suggested
 * actions accumulate for every condition that applies. The accessibility text is assembled last,
 * out of the finished summary, facts and actions.
 */
#include "Quorrel/coverageviews/ScanCoveragePresentation.h"

#include <algorithm>

#include "platform/format/ByteCountFormatter.h"

namespace quorrel {
namespace {

using CoverageSeverity = ScanCoverageSeverity;
using CoverageLifecycle = ScanCoverageInput::Lifecycle;
using CoverageMetadataState = ScanCoveragePresentation::MetadataState;
using CoverageFactID = ScanCoverageFact::ID;
using CoverageRemedyID = ScanCoverageRemediation::ID;

// "1 rule", "0 rules": the count in plain digits and the word, singular only for exactly 1.
std::string coverageCounted(std::int64_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

// Reduces the metadata counters to one state by testing them in a fixed order, where the first
// match wins. The order is missing report, disabled policy, exceeded budget, other gaps, then
// whether anything was observed and captured.
CoverageMetadataState coverageMetadataState(const ScanCoverageInput& input) {
  if (!input.metadataCoverage) {
    return CoverageMetadataState::unavailable;
  }
  const FilesystemMetadataCoverage& coverage = *input.metadataCoverage;
  // The policy is tested before the counters, so a disabled capture is reported as a choice and
  // not as a gap, whatever was counted.
  if (coverage.policy.type == FilesystemMetadataCapturePolicy::Type::disabled) {
    return CoverageMetadataState::disabled;
  }
  // One observation over the budget outweighs any number of unavailable ones: 1 over budget and 50
  // unavailable still gives budgetTruncated, which leads to the advice to scan a smaller scope.
  if (coverage.budgetExceededObservationCount > 0) {
    return CoverageMetadataState::budgetTruncated;
  }
  // Policy-disabled observations can be counted here even though the policy as a whole is not
  // disabled, since that case has already returned.
  if (coverage.unavailableObservationCount > 0 || coverage.policyDisabledObservationCount > 0) {
    return CoverageMetadataState::partial;
  }
  // No gap counter is positive from here on. Observations that captured nothing are unavailable,
  // not complete: 12 observations with 0 associations give unavailable, with 4 associations
  // complete.
  if (coverage.observationCount != 0) {
    return coverage.capturedAssociationCount == 0 ? CoverageMetadataState::unavailable
                                                  : CoverageMetadataState::complete;
  }
  // With no observations at all, a running scan may still deliver some, so it is pending; a scan
  // that has ended will not.
  return input.lifecycle == CoverageLifecycle::scanning ? CoverageMetadataState::pending
                                                        : CoverageMetadataState::unavailable;
}

// Returns five facts in display order: both roots, lifecycle, tier and source. The first is added
// unconditionally, which also guarantees that the report's severity is taken from a list that is
// not empty.
std::vector<ScanCoverageFact> coverageRootAndRunFacts(const ScanCoverageInput& input) {
  // An exact string comparison, so two spellings of the same directory count as different.
  // ScanCoverageInput::make sets both to one path; a mismatch needs an input filled in another
  // way. Both root facts share the resulting severity.
  const bool rootsMatch = input.scannedRoot == input.authorizedRoot;
  const CoverageSeverity rootSeverity = rootsMatch ? CoverageSeverity::satisfactory : CoverageSeverity::attention;
  std::vector<ScanCoverageFact> facts;
  facts.push_back({CoverageFactID::scannedRoot, "Scanned root", input.scannedRoot,
                   rootsMatch ? "The scan root matches the supplied authorized root."
                              : "The scan root differs from the supplied authorized root.",
                   rootSeverity});
  facts.push_back({CoverageFactID::authorizedRoot, "Authorized root", input.authorizedRoot,
                   "This is the authorization boundary supplied by the scan owner.", rootSeverity});
  switch (input.lifecycle) {
    case CoverageLifecycle::scanning:
      facts.push_back({CoverageFactID::lifecycle, "Scan progress", "In progress",
                       "Coverage counts can change until the scan finishes.", CoverageSeverity::informational});
      break;
    case CoverageLifecycle::complete:
      facts.push_back({CoverageFactID::lifecycle, "Scan progress", "Finished",
                       "Scanning finished. Coverage shows skipped or unreadable paths; finished scans can have gaps.",
                       CoverageSeverity::satisfactory});
      break;
    // The warning here makes an aborted scan raise the severity of the whole report even when
    // every other fact is satisfactory.
    case CoverageLifecycle::aborted:
      facts.push_back({CoverageFactID::lifecycle, "Scan progress", "Aborted",
                       "The retained result is partial because enumeration stopped early.", CoverageSeverity::warning});
      break;
  }
  if (input.tier == ScanCoverageInput::Tier::snapshot) {
    facts.push_back({CoverageFactID::updateTier, "Update tier", "Snapshot",
                     "This is a point-in-time result and does not receive Watch updates.",
                     CoverageSeverity::informational});
  } else {
    facts.push_back({CoverageFactID::updateTier, "Update tier", "Live",
                     "Watch updates can revise the completed scan result.", CoverageSeverity::satisfactory});
  }
  if (input.source == ScanCoverageSource::fullRecovery) {
    facts.push_back({CoverageFactID::coverageSource, "Coverage source", "Full recovery scan",
                     "A successful whole-root recovery replaced the previous coverage evidence.",
                     CoverageSeverity::informational});
  } else {
    facts.push_back({CoverageFactID::coverageSource, "Coverage source", "Initial scan",
                     "The retained evidence comes from the initial whole-root enumeration.",
                     CoverageSeverity::satisfactory});
  }
  return facts;
}

// Unknown leaves the switch and reaches the final return, which also covers a value outside the
// listed scopes. It is informational, since a missing report about access is not evidence of a
// gap.
ScanCoverageFact coverageAccessScopeFact(ScanAccessScope scope) {
  switch (scope) {
    case ScanAccessScope::securityScopedAuthorizedRoot:
      return {CoverageFactID::accessScope, "Access scope", "User-authorized root",
              "The system granted a security-scoped lease for the selected root; this does not prove every descendant "
              "was readable.",
              CoverageSeverity::satisfactory};
    case ScanAccessScope::directMountedRoot:
      return {CoverageFactID::accessScope, "Access scope", "Direct mounted root",
              "Quorrel enumerated the mounted root using the process access the system provided; observed gaps are "
              "reported below.",
              CoverageSeverity::satisfactory};
    case ScanAccessScope::directSelectedDirectory:
      return {CoverageFactID::accessScope, "Access scope", "Direct selected directory",
              "Quorrel enumerated exactly the selected directory using the process access the system provided; "
              "observed gaps are reported below.",
              CoverageSeverity::satisfactory};
    case ScanAccessScope::unknown: break;
  }
  return {CoverageFactID::accessScope, "Access scope", "Unknown",
          "The scan owner did not report how this root was authorized.", CoverageSeverity::informational};
}

// Reports the best-known counters and qualifies them by lifecycle. Absent progress is worded as
// missing counters, never as 0 entries, so that no data cannot be mistaken for an empty root.
ScanCoverageFact coverageEnumerationFact(const ScanCoverageInput& input, const GroupedCountFormatter& groupedCount) {
  const bool scanning = input.lifecycle == CoverageLifecycle::scanning;
  if (!input.bestKnownProgress) {
    return {CoverageFactID::enumeration, "Enumerated", "No counters available",
            scanning ? "The first progress observation has not arrived yet."
                     : "The terminal scan did not retain enumeration counters.",
            CoverageSeverity::informational};
  }
  const ScanProgress& progress = *input.bestKnownProgress;
  return {CoverageFactID::enumeration, "Enumerated",
          groupedCount(progress.filesSeen) + (progress.filesSeen == 1 ? " entry; " : " entries; ") +
              formatFileByteCount(progress.bytesSeen),
          scanning ? "Best-known counters so far; they can change until the scan ends."
                   : "Best-known counters retained from the whole-root enumeration.",
          input.lifecycle == CoverageLifecycle::aborted ? CoverageSeverity::warning : CoverageSeverity::satisfactory};
}

// The value text gives both counts, while the detail and severity follow the more serious one.
// With 2 mounts and 1 unidentified boundary the value reads "2 mounted filesystems; 1 unidentified
// boundary" and the severity is attention.
ScanCoverageFact coverageBoundaryFact(const ScanFilesystemBoundaryCoverage& coverage) {
  const std::int64_t mounts = coverage.mountBoundaryCount;
  const std::int64_t unidentified = coverage.identityUnavailableCount;
  // Starts as the case with no boundaries; the branches below replace only the detail and the
  // severity.
  ScanCoverageFact fact{CoverageFactID::filesystemBoundaries, "Filesystem boundaries",
                        coverageCounted(mounts, "mounted filesystem", "mounted filesystems") + "; " +
                            coverageCounted(unidentified, "unidentified boundary", "unidentified boundaries"),
                        "No filesystem boundaries were observed during this enumeration.",
                        CoverageSeverity::satisfactory};
  // Tested before the mounts, because a boundary of unknown identity needs a look, whereas a
  // recognised mount is an expected limit of the scan and stays informational.
  if (unidentified > 0) {
    fact.detail =
        "Quorrel did not traverse these directories. At least one boundary could not be identified safely; review the "
        "retained paths below.";
    fact.severity = CoverageSeverity::attention;
  } else if (mounts > 0) {
    fact.detail =
        "These directories are mounted filesystems outside the selected filesystem's scan scope. Quorrel kept the "
        "directory visible but did not traverse its contents; review the exact paths below.";
    fact.severity = CoverageSeverity::informational;
  }
  return fact;
}

// Any unreadable path is a warning. A count of 0 is satisfactory in each lifecycle, but the detail
// says how far that 0 can be relied on: so far, for the finished run, or only up to the point
// where the scan stopped.
ScanCoverageFact coverageUnreadableFact(const ScanCoverageInput& input) {
  const std::int64_t count = input.observedUnreadableCount;
  if (count >= 1) {
    return {CoverageFactID::unreadablePaths, "Unreadable paths",
            coverageCounted(count, "observed path", "observed paths"),
            "These are paths the scanner observed but could not read; additional unseen contents are not inferred.",
            CoverageSeverity::warning};
  }
  std::string detail;
  switch (input.lifecycle) {
    case CoverageLifecycle::scanning:
      detail = "None observed so far; this count can change until the scan finishes.";
      break;
    case CoverageLifecycle::complete:
      detail = "No unreadable paths were observed during the completed enumeration.";
      break;
    case CoverageLifecycle::aborted:
      detail = "None were observed before the scan stopped; unvisited paths are unknown.";
      break;
  }
  return {CoverageFactID::unreadablePaths, "Unreadable paths", "0 observed", detail, CoverageSeverity::satisfactory};
}

// Caps the rules spelled out in the detail so that a long rule set does not swamp the report; the
// remainder is given as a number.
constexpr std::size_t coverageListedRuleLimit = 20;

// Expects at least one descriptor, which the caller checks; an empty list would give "Active
// rules: ." as the sentence.
std::string coverageRuleSentence(const std::vector<ScanExclusionDescriptor>& descriptors) {
  std::string sentence = "Active rules: ";
  const std::size_t listed = std::min(descriptors.size(), coverageListedRuleLimit);
  for (std::size_t index = 0; index < listed; ++index) {
    const ScanExclusionDescriptor& rule = descriptors[index];
    sentence += index == 0 ? "" : "; ";
    sentence += rule.origin == ScanExclusionOrigin::builtIn ? "Built-in" : "Custom";
    sentence += ": " + rule.displayPattern + " [" + rule.code + "]";
  }
  // With 20 descriptors all are listed and the sentence just ends; with 23 the first 20 are
  // listed, followed by "; plus 3 more." The subtraction is unsigned and cannot wrap, because
  // smaller sizes have returned here.
  if (descriptors.size() <= coverageListedRuleLimit) {
    return sentence + ".";
  }
  return sentence + "; plus " + std::to_string(descriptors.size() - coverageListedRuleLimit) + " more.";
}

// Combines the rule count, the match count and the rule texts into one fact. The value holds the
// two numbers, and the detail says what they do and do not prove.
ScanCoverageFact coverageExclusionFact(const ScanCoverageExclusionInput& exclusions) {
  const std::int64_t rules = exclusions.configuredRuleCount;
  const std::optional<std::int64_t>& matches = exclusions.observedMatchCount;
  // Starts at attention and is lowered only when there are no rules and a match count of 0 was
  // really observed. An absent match count keeps attention even with 0 rules, because nothing
  // confirms that no item was left out.
  ScanCoverageFact fact{CoverageFactID::exclusions, "Exclusions: rules; observed matches",
                        coverageCounted(rules, "rule", "rules"), std::nullopt, CoverageSeverity::attention};
  fact.value +=
      matches ? "; " + coverageCounted(*matches, "observed match", "observed matches") : "; observations unavailable";
  if (matches && rules == 0 && *matches == 0) {
    fact.severity = CoverageSeverity::satisfactory;
  }
  std::string detail;
  // Tested first because it limits the meaning of the other numbers: a matched directory counts as
  // a match while its contents were never counted. In an input from ScanCoverageInput::make this
  // flag implies that a match count is present.
  if (exclusions.prunedDescendantsWithoutEnumeration) {
    detail =
        "Values are configured rules and observed matches. Matched directory descendants were not enumerated, so the "
        "total number of excluded items is unknown.";
  } else if (!matches) {
    detail = "The integrating surface supplied configured rules but no exclusion-match observation.";
  } else if (rules == 0 && *matches == 0) {
    detail = "No exclusion rules or matches were supplied.";
  } else {
    detail = "Values are configured rules and paths observed matching them.";
  }
  if (!exclusions.descriptors.empty()) {
    detail += " " + coverageRuleSentence(exclusions.descriptors);
  }
  // These rules are already part of the configured count but cannot appear in the list. With 3
  // descriptors and 2 undescribed rules the value says "5 rules", the list shows 3, and this
  // sentence accounts for the other 2.
  if (const std::int64_t undescribed = exclusions.undescribedRuleCount; undescribed >= 1) {
    detail += " " + std::to_string(undescribed) + (undescribed == 1 ? " active rule has" : " active rules have") +
              " no display descriptor.";
  }
  fact.detail = detail;
  return fact;
}

ScanCoverageFact coverageMetadataFact(CoverageMetadataState state,
                                      const std::optional<FilesystemMetadataCoverage>& coverage) {
  // Falls back to a default record so that the branches can read counters without testing the
  // optional each time. The complete branch still tests it, to leave the detail out rather than
  // quote counts nobody reported.
  const FilesystemMetadataCoverage counts = coverage.value_or(FilesystemMetadataCoverage{});
  switch (state) {
    case CoverageMetadataState::complete: {
      std::optional<std::string> detail;
      if (coverage) {
        detail = "Captured item associations and observations: " +
                 coverageCounted(counts.capturedAssociationCount, "captured association", "captured associations") +
                 " across " + coverageCounted(counts.observationCount, "observation", "observations") + ".";
      }
      return {CoverageFactID::metadata, "Optional metadata", "No reported gaps", detail,
              CoverageSeverity::satisfactory};
    }
    case CoverageMetadataState::pending:
      return {CoverageFactID::metadata, "Optional metadata", "Pending",
              "No metadata observations have been published yet.", CoverageSeverity::informational};
    case CoverageMetadataState::partial:
      return {CoverageFactID::metadata, "Optional metadata", "Partial",
              coverageCounted(counts.unavailableObservationCount + counts.policyDisabledObservationCount, "observation",
                              "observations") +
                  " lacked optional metadata; file-size scanning continued.",
              CoverageSeverity::attention};
    case CoverageMetadataState::disabled:
      return {CoverageFactID::metadata, "Optional metadata", "Disabled",
              "Optional filesystem metadata capture was disabled; file-size scanning is separate.",
              CoverageSeverity::informational};
    case CoverageMetadataState::budgetTruncated:
      return {CoverageFactID::metadata, "Optional metadata", "Capture limit reached",
              coverageCounted(counts.budgetExceededObservationCount, "observation", "observations") +
                  " exceeded the metadata budget; file-size scanning continued.",
              CoverageSeverity::attention};
    // Handled by the return after the switch, which also gives the function a result for a value
    // outside the enumeration.
    case CoverageMetadataState::unavailable: break;
  }
  return {CoverageFactID::metadata, "Optional metadata", "Unavailable",
          "No usable metadata-coverage report was supplied; file-size coverage is reported separately.",
          CoverageSeverity::informational};
}

// Shared by the summary and the suggested actions so that both agree on when exclusions matter. An
// absent match count is treated as 0 here, so without rules it does not count as an exclusion.
bool coverageHasExclusions(const ScanCoverageExclusionInput& exclusions) {
  return exclusions.configuredRuleCount > 0 || exclusions.observedMatchCount.value_or(0) >= 1;
}

// Picks one sentence, and the order of the tests is the order of importance. A finished scan with
// 3 unreadable paths and 2 mounts mentions only the unreadable paths; the mounts remain visible in
// their own fact. A new condition has to be placed by its weight, since everything after a match
// is hidden.
std::string coverageSummary(const ScanCoverageInput& input, CoverageMetadataState metadata) {
  // The two lifecycle tests come first because every later sentence states that scanning
  // completed, which would be untrue for a running or aborted scan.
  if (input.lifecycle == CoverageLifecycle::scanning) {
    return "Scan coverage is still being measured.";
  }
  if (input.lifecycle == CoverageLifecycle::aborted) {
    return "This scan stopped before coverage could be completed.";
  }
  const ScanFilesystemBoundaryCoverage& boundaries = input.filesystemBoundaryCoverage;
  if (input.observedUnreadableCount >= 1) {
    return "Scan completed with " +
           coverageCounted(input.observedUnreadableCount, "observed unreadable path", "observed unreadable paths") +
           ".";
  }
  if (boundaries.identityUnavailableCount >= 1) {
    return "Scan completed with " +
           coverageCounted(boundaries.identityUnavailableCount, "filesystem boundary", "filesystem boundaries") +
           " that could not be identified safely.";
  }
  if (boundaries.mountBoundaryCount >= 1) {
    return "Scan completed at " +
           coverageCounted(boundaries.mountBoundaryCount, "mounted filesystem boundary",
                           "mounted filesystem boundaries") +
           " outside the selected filesystem.";
  }
  // Exclusions come after unreadable paths and boundaries, as they are limits set by
  // configuration, and before metadata, which does not affect file sizes.
  if (coverageHasExclusions(input.exclusions)) {
    return "Scan completed within the configured exclusion boundaries.";
  }
  switch (metadata) {
    case CoverageMetadataState::disabled:
      return "File-size scanning completed; optional metadata capture was disabled.";
    case CoverageMetadataState::partial:
    case CoverageMetadataState::budgetTruncated:
      return "File-size scanning completed; optional metadata coverage is incomplete.";
    case CoverageMetadataState::unavailable:
      return "File-size scanning completed; optional metadata coverage is unavailable.";
    case CoverageMetadataState::complete:
    // Pending arises only while scanning, which has already returned, so with the state from
    // coverageMetadataState only complete gets past this switch.
    case CoverageMetadataState::pending: break;
  }
  // Reached when no earlier test found a gap. A snapshot is described by its nature as a fixed
  // point in time, a live result by the absence of gaps.
  return input.tier == ScanCoverageInput::Tier::snapshot ? "Scan completed as a point-in-time snapshot."
                                                         : "Scan completed with no observed access or enrichment gaps.";
}

// Unlike the summary, the conditions here are independent and each adds its own step. A finished
// snapshot with unreadable paths and disabled metadata yields three: review the locations, refresh
// the snapshot, enable metadata. The order of the tests is the order shown and read aloud.
std::vector<ScanCoverageRemediation> coverageRemediation(const ScanCoverageInput& input,
                                                         CoverageMetadataState metadata) {
  std::vector<ScanCoverageRemediation> steps;
  if (input.lifecycle == CoverageLifecycle::scanning) {
    steps.push_back({CoverageRemedyID::waitForCompletion, "Wait for completion",
                     "Use the final report before treating observed counts as complete."});
  } else if (input.lifecycle == CoverageLifecycle::aborted) {
    steps.push_back(
        {CoverageRemedyID::scanAgain, "Scan again", "Run a new scan when you are ready to complete enumeration."});
  }
  if (input.scannedRoot != input.authorizedRoot) {
    steps.push_back({CoverageRemedyID::reviewScope, "Review scan scope",
                     "Confirm that the scanned root and intended authorized root are correct."});
  }
  if (input.observedUnreadableCount >= 1) {
    steps.push_back({CoverageRemedyID::reviewUnreadableLocations, "Review unreadable locations",
                     "Give Quorrel access only to locations you choose, then scan again."});
  }
  if (coverageHasExclusions(input.exclusions)) {
    steps.push_back({CoverageRemedyID::reviewExclusions, "Review exclusions",
                     "Change exclusion rules and scan again if those paths should be included."});
  }
  // Limited to finished scans, because a running one is told to wait and an aborted one already
  // has the step to scan again.
  if (input.lifecycle == CoverageLifecycle::complete && input.tier == ScanCoverageInput::Tier::snapshot) {
    steps.push_back({CoverageRemedyID::refreshSnapshot, "Refresh the snapshot",
                     "Run another scan when you need a view of newer filesystem changes."});
  }
  // The metadata state is a single value, so at most one metadata step is added, and it comes
  // last.
  switch (metadata) {
    case CoverageMetadataState::disabled:
      steps.push_back({CoverageRemedyID::enableMetadata, "Enable optional metadata",
                       "Enable metadata capture before a new scan if enriched item details are needed."});
      break;
    case CoverageMetadataState::budgetTruncated:
      steps.push_back(
          {CoverageRemedyID::increaseMetadataBudget, "Scan a smaller scope",
           "Choose a more focused folder and scan again if richer item details are needed for fewer files."});
      break;
    case CoverageMetadataState::partial:
    case CoverageMetadataState::unavailable:
      steps.push_back({CoverageRemedyID::retryMetadata, "Retry metadata capture",
                       "Run a new scan with metadata capture enabled if enriched details are needed."});
      break;
    case CoverageMetadataState::complete:
    case CoverageMetadataState::pending: break;
  }
  return steps;
}

// Needs the summary, facts and remediation to be filled in already, and make calls it after them
// for that reason. It reads label and value of each fact but not the detail, which keeps the
// spoken text short.
std::string coverageAccessibilitySummary(const ScanCoveragePresentation& presentation) {
  std::string text = presentation.summary;
  for (const ScanCoverageFact& fact : presentation.facts) {
    text += " " + fact.label + ": " + fact.value + ".";
  }
  // Without steps the heading is left out too. Two steps read as " Suggested actions: Scan again,
  // Review exclusions."
  if (!presentation.remediation.empty()) {
    text += " Suggested actions: ";
    for (std::size_t index = 0; index < presentation.remediation.size(); ++index) {
      text += (index == 0 ? "" : ", ") + presentation.remediation[index].title;
    }
    text += ".";
  }
  return text;
}

}  // namespace

ScanCoveragePresentation ScanCoveragePresentation::make(const ScanCoverageInput& input,
                                                        const GroupedCountFormatter& groupedCount) {
  ScanCoveragePresentation presentation;
  // Must be set before the metadata fact, the summary and the remediation below, which take the
  // state from here so that all three tell the same story.
  presentation.metadataState = coverageMetadataState(input);
  presentation.facts = coverageRootAndRunFacts(input);
  presentation.facts.push_back(coverageAccessScopeFact(input.accessScope));
  presentation.facts.push_back(coverageEnumerationFact(input, groupedCount));
  presentation.facts.push_back(coverageBoundaryFact(input.filesystemBoundaryCoverage));
  presentation.facts.push_back(coverageUnreadableFact(input));
  presentation.facts.push_back(coverageExclusionFact(input.exclusions));
  presentation.facts.push_back(coverageMetadataFact(presentation.metadataState, input.metadataCoverage));
  // Either field is enough to add the fact, and the other then gets a stand-by text: a reason
  // without a code is shown under "scan_failed". The fact has to be added before the severity is
  // computed, or its warning would not count.
  if (input.failureCode || input.failureReason) {
    presentation.facts.push_back({CoverageFactID::failure, "Terminal issue", input.failureCode.value_or("scan_failed"),
                                  input.failureReason.value_or("No additional failure detail was retained."),
                                  CoverageSeverity::warning});
  }
  // Compares the enumerators of ScanCoverageSeverity, so their order must run from least to most
  // serious. One attention fact among satisfactory ones makes the whole report attention. The list
  // cannot be empty here, which std::ranges::max requires.
  presentation.severity =
      std::ranges::max(presentation.facts, {}, [](const ScanCoverageFact& fact) { return fact.severity; }).severity;
  presentation.summary = coverageSummary(input, presentation.metadataState);
  presentation.remediation = coverageRemediation(input, presentation.metadataState);
  presentation.accessibilitySummary = coverageAccessibilitySummary(presentation);
  // The remaining fields hand the underlying reports and counts on unchanged, so the paths that
  // the fact texts refer to can be shown beside them.
  presentation.unreadableReport = input.unreadableReport;
  presentation.filesystemBoundaryCoverage = input.filesystemBoundaryCoverage;
  presentation.filesystemBoundaryReport = input.filesystemBoundaryReport;
  presentation.observedUnreadableCount = input.observedUnreadableCount;
  return presentation;
}

}  // namespace quorrel
