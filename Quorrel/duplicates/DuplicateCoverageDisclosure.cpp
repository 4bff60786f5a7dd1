/*
 * Builds the sentences that qualify a duplicates result from its group counts, its reclaim
 * summary, its coverage issues and the source scan's coverage. Issues and an incomplete scan
 * outcome first become ranked limitations; the summary text takes the leading two of these, while
 * the detail text lists them all and adds what it knows of the scan's scope. The group count and
 * reclaim texts work straight from their figures. No state is kept between calls, so the same
 * input gives the same limitations in the same order.
 */
#include "Quorrel/duplicates/DuplicateCoverageDisclosure.h"

#include <algorithm>

#include "platform/format/RawValueEnum.h"
#include "platform/text/LocalizedInteger.h"
#include "platform/text/CountedNoun.h"

namespace quorrel {
namespace {

// Puts a line feed between lines and none at the end. The separator depends on text already
// gathered, so empty leading lines leave no blank line.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) {
      text += '\n';
    }
    text += line;
  }
  return text;
}

// Summary phrase, sentence and rank of an issue code, around its grouped count.
DuplicateCoverageLimitation limitationOf(DuplicateAnalysisIssueCode code, std::int64_t count) {
  const auto n = [count](std::string_view one, std::string_view many) { return countedNoun(count, one, many); };
  // Keeps the verb in step with the noun: a count of 1 gives "1 verified group was not shown", 12
  // gives "12 verified groups were not shown".
  const std::string_view were = count == 1 ? " was " : " were ";
  switch (code) {
    case DuplicateAnalysisIssueCode::resultLimitReached:
      return {n("more group", "more groups") + " not shown",
              "Analysis limit: " + n("verified group", "verified groups") + std::string(were) + "not shown.", 0};
    case DuplicateAnalysisIssueCode::metadataUnreadable:
      return {n("file", "files") + " unreadable",
              "Filesystem metadata: " + n("file", "files") + " could not be read.", 1};
    case DuplicateAnalysisIssueCode::offlinePlaceholder:
      return {n("offline placeholder", "offline placeholders") + " skipped",
              "Cloud residency: " + n("offline placeholder", "offline placeholders") + std::string(were) + "skipped.",
              2};
    case DuplicateAnalysisIssueCode::pathLimitReached:
      return {n("path list", "path lists") + " capped",
              "Analysis limit: " + n("hard-link path list", "hard-link path lists") + " reached the per-object cap.",
              3};
    case DuplicateAnalysisIssueCode::resultPathMemoryLimitReached:
      return {n("result path", "result paths") + " omitted",
              "Memory limit: " + n("path", "paths") + std::string(were) + "omitted from displayed results.", 3};
    // Shares its rank and its summary wording with the candidate memory limit below; the detail
    // sentence is what tells the two apart.
    case DuplicateAnalysisIssueCode::candidateLimitReached:
      return {n("candidate", "candidates") + " not inspected",
              "Analysis limit: " + n("candidate object", "candidate objects") + std::string(were) + "not inspected.", 4};
    case DuplicateAnalysisIssueCode::candidatePathMemoryLimitReached:
      return {n("candidate", "candidates") + " not inspected",
              "Memory limit: " + n("candidate path", "candidate paths") + std::string(were) + "not retained.", 4};
    // A code without its own wording still appears, under its raw name. Rank 10 puts it after the
    // worded issues (0 to 4) and before the source scan's entry (20).
    default: {
      const std::string raw(rawValue(code));
      return {localizedInteger(count) + " " + raw, raw + ": " + localizedInteger(count), 10};
    }
  }
}

std::string outcomeWord(ScanCoverageOutcome outcome) { return std::string(rawValue(outcome)); }

}  // namespace

// With 50 shown of 80 verified this reads "80 duplicate groups · showing 50"; with equal counts
// the second part is left out.
std::string duplicateGroupCountText(std::int64_t shownCount, std::int64_t verifiedCount) {
  std::string text = localizedInteger(verifiedCount) + (verifiedCount == 1 ? " duplicate group" : " duplicate groups");
  if (verifiedCount > shownCount) {
    text += " \u00B7 showing " + localizedInteger(shownCount);
  }
  return text;
}

// Hidden groups are the difference of the two counts: 80 verified and 50 shown give "30 more
// verified groups are not shown" and "keeps the 50 groups".
std::string duplicateGroupLimitHelpText(std::int64_t shownCount, std::int64_t verifiedCount) {
  const std::int64_t hidden = verifiedCount - shownCount;
  // Also catches a shown count above the verified one, so no negative number reaches the sentence
  // below.
  if (hidden <= 0) {
    return "Every verified duplicate group is shown.";
  }
  return countedNoun(hidden, "more verified group is", "more verified groups are") +
         " not shown. Quorrel keeps the " + countedNoun(shownCount, "group", "groups") +
         " that would free the most space and drops the rest; run the analysis on a smaller folder, or raise "
         "the minimum file size, to see them.";
}

// Tests the same condition as the visible text but replaces the middle dot with words: "80
// duplicate groups found, 50 shown".
std::string duplicateGroupCountAccessibilityText(std::int64_t shownCount, std::int64_t verifiedCount) {
  if (verifiedCount > shownCount) {
    return countedNoun(verifiedCount, "duplicate group", "duplicate groups") + " found, " +
           localizedInteger(shownCount) + " shown";
  }
  return duplicateGroupCountText(shownCount, verifiedCount);
}

// Measured groups, unmeasured groups and saturation are tested independently, so any combination
// of their lines can appear, in that order. With 3 measured and 2 unmeasured groups the first line
// says "3 of 5 groups" and a later one starts "2 groups have".
std::string physicalReclaimHelpText(const DuplicatePhysicalReclaimSummary& summary,
                                    const DuplicateByteFormatter& formatBytes) {
  const std::int64_t measured = summary.measuredGroupCount;
  const std::int64_t unmeasured = summary.unmeasuredGroupCount;
  std::vector<std::string> lines;
  if (measured >= 1) {
    lines.push_back("Measured from the filesystem's extent maps for " + std::to_string(measured) + " of " +
                    countedNoun(measured + unmeasured, "group", "groups") + ", beyond one retained copy in each.");
    // Nested under the measured line because "those groups" refers back to it.
    if (summary.sharedBytesWithinGroup >= 1) {
      lines.push_back(formatBytes(summary.sharedBytesWithinGroup) +
                      " inside those groups is already shared on disk and is excluded, because deleting a copy does "
                      "not return it.");
    }
  }
  // An allocation bound says nothing of how much is distinct, so it gets its own line instead of
  // being mixed into the measured figure.
  if (unmeasured >= 1) {
    lines.push_back(countedNoun(unmeasured, "group has", "groups have") +
                    " no reconciled extent map. Their combined allocation is at most " +
                    formatBytes(summary.unmeasuredAllocatedBytesUpperBound) +
                    "; how much of it is distinct is unknown, so it is not added to the figure above.");
  }
  if (summary.isSaturated) {
    lines.emplace_back("Byte totals saturated, so these figures are lower bounds.");
  }
  return joinedLines(lines);
}

std::optional<std::string> unmeasuredReclaimCaption(const DuplicatePhysicalReclaimSummary& summary,
                                                    const DuplicateByteFormatter& formatBytes) {
  const std::int64_t unmeasured = summary.unmeasuredGroupCount;
  if (unmeasured == 0) {
    return std::nullopt;
  }
  // With nothing measured there is no figure for "plus up to" to extend, so the caption stands on
  // its own and names no bytes.
  if (summary.measuredGroupCount == 0) {
    return unmeasured == 1 ? std::string("Quorrel could not measure shared storage for this group")
                           : "Quorrel could not measure shared storage for any of these " + localizedInteger(unmeasured) +
                                 " groups";
  }
  // The total is measured plus unmeasured: 3 and 2 give "(2 of 5 groups)".
  return "plus up to " + formatBytes(summary.unmeasuredAllocatedBytesUpperBound) +
         " more that Quorrel could not measure (" + std::to_string(unmeasured) + " of " +
         countedNoun(summary.measuredGroupCount + unmeasured, "group", "groups") + ")";
}

// Either input may be absent and then adds nothing; with both absent the list is empty.
std::vector<DuplicateCoverageLimitation> duplicateCoverageLimitations(
    const std::optional<DuplicateAnalysisResult>& result, const std::optional<ScanCoverageSnapshot>& sourceScanCoverage) {
  std::vector<DuplicateCoverageLimitation> limitations;
  if (result) {
    for (const DuplicateAnalysisIssue& issue : result->coverage.issues) {
      // An issue recorded with a count of zero limits nothing and would otherwise read as a
      // limitation.
      if (issue.count >= 1) {
        limitations.push_back(limitationOf(issue.code, issue.count));
      }
    }
  }
  // Absent coverage is no limitation here; the detail text reports that case in a line of its own.
  if (sourceScanCoverage && sourceScanCoverage->outcome() != ScanCoverageOutcome::complete) {
    const std::string word = outcomeWord(sourceScanCoverage->outcome());
    limitations.push_back({"source scan " + word, "Source scan outcome: " + word + ".", 20});
  }
  // Summaries compare as plain text, not by count: at equal rank "10 path lists capped" comes
  // before "9 result paths omitted". Entries equal in both rank and summary keep the order they
  // were added in.
  std::ranges::stable_sort(limitations, [](const DuplicateCoverageLimitation& a, const DuplicateCoverageLimitation& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.summary < b.summary;
  });
  return limitations;
}

std::string duplicateCoverageSummaryText(const std::optional<DuplicateAnalysisResult>& result,
                                         const std::optional<ScanCoverageSnapshot>& sourceScanCoverage) {
  const auto limitations = duplicateCoverageLimitations(result, sourceScanCoverage);
  if (limitations.empty()) {
    return "Partial coverage";
  }
  std::string text = limitations[0].summary;
  // With limitations of rank 0, 3 and 20, the first two appear here and the third is left to the
  // detail text.
  if (limitations.size() > 1) {
    text += " \u00B7 " + limitations[1].summary;
  }
  return text;
}

// Keeps the rank order of the limitations, one sentence to a line, with the scan's evidence or
// scope last.
std::string duplicateCoverageDetailText(const std::optional<DuplicateAnalysisResult>& result,
                                        const std::optional<ScanCoverageSnapshot>& sourceScanCoverage) {
  std::vector<std::string> lines;
  for (const DuplicateCoverageLimitation& limitation : duplicateCoverageLimitations(result, sourceScanCoverage)) {
    lines.push_back(limitation.detail);
  }
  if (!sourceScanCoverage) {
    lines.emplace_back("Source scan coverage evidence is unavailable.");
  } else if (const std::int64_t rules = static_cast<std::int64_t>(sourceScanCoverage->exclusionDescriptors().size()) +
                                        sourceScanCoverage->undescribedExclusionRuleCount();
             rules >= 1) {
    lines.push_back("Source scan scope: " + localizedInteger(rules) +
                    " exclusion rules were applied before duplicate analysis.");
  }
  return joinedLines(lines);
}

}  // namespace quorrel
