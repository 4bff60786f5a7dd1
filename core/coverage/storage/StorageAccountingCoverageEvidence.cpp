// The scan-coverage half of StorageAccountingCalculator: what the scan behind an accounting
// covered, as evidence lines and one enumeration-coverage verdict.
#include <fmt/format.h>

#include <string>

#include "core/coverage/storage/StorageAccountingCalculator.h"

namespace quorrel {
namespace {

using Level = StorageAccountingEvidenceLevel;

// Subtree and unknown scopes share the wording but keep separate codes, so readers of the evidence
// can still tell them apart.
void appendScopeEvidence(StorageAccountingScanScope scope, std::vector<StorageAccountingEvidence>& evidence) {
  if (scope == StorageAccountingScanScope::wholeVolume) {
    return;
  }
  evidence.push_back({scope == StorageAccountingScanScope::subtree ? "scan_scope_subtree" : "scan_scope_unknown",
                      Level::caution, "The scan does not cover the whole volume",
                      "A subtree or unknown scan scope cannot fully explain volume-level capacity.", std::nullopt});
}

// Adds at most one line, and none for a complete scan. A missing outcome is a caution because
// nothing is known, while a failed scan is a problem because the failure itself is known.
void appendOutcomeEvidence(std::optional<ScanCoverageOutcome> outcome,
                           std::vector<StorageAccountingEvidence>& evidence) {
  if (!outcome) {
    evidence.push_back({"scan_outcome_unknown", Level::caution, "Scan completeness is unknown",
                        "No terminal whole-root scan evidence is available.", std::nullopt});
    return;
  }
  switch (*outcome) {
    case ScanCoverageOutcome::inProgress:
      evidence.push_back({"scan_in_progress", Level::caution, "The scan is still in progress",
                          "Scanned allocation and the unexplained remainder can still change.", std::nullopt});
      return;
    case ScanCoverageOutcome::complete:
      return;
    case ScanCoverageOutcome::partial:
      evidence.push_back({"scan_partial", Level::caution, "The scan has incomplete coverage",
                          "Excluded or unreadable content can be part of the unexplained remainder.", std::nullopt});
      return;
    case ScanCoverageOutcome::failed:
      evidence.push_back({"scan_failed", Level::problem, "The scan failed",
                          "The scanned allocation is not complete volume evidence.", std::nullopt});
      return;
  }
}

// Makes a label usable inside an evidence code: "undescribed exclusion rule" becomes
// "undescribed_exclusion_rule". Only spaces are replaced, so labels should hold nothing else that
// is unfit for a code.
std::string underscored(std::string_view label) {
  std::string text(label);
  for (char& character : text) {
    if (character == ' ') {
      character = '_';
    }
  }
  return text;
}

}  // namespace

// Collects all the evidence first and decides the verdict afterwards, so a scan judged unavailable
// or partial still lists everything found about it.
StorageEnumerationCoverage StorageAccountingCalculator::appendScanCoverageEvidence(
    const StorageAccountingScanCoverageFacts& facts, std::vector<StorageAccountingEvidence>& evidence) {
  appendScopeEvidence(facts.scope, evidence);
  appendOutcomeEvidence(facts.outcome, evidence);
  // Every count is examined and reported, whatever the scope and outcome.
  bool countsAreZero = appendCountEvidence(facts.excludedItemCount, "excluded", evidence);
  // The compound &= evaluates its right side even when the flag is already false. Writing this
  // with && would stop at the first nonzero count and lose the evidence lines of the later ones.
  countsAreZero &= appendCountEvidence(facts.unreadableItemCount, "unreadable", evidence);
  countsAreZero &= appendCountEvidence(facts.undescribedExclusionRuleCount, "undescribed exclusion rule", evidence);
  // Left out of countsAreZero on purpose of the verdict: content behind a mount boundary lies on
  // another filesystem, so stopping there does not make this volume's coverage partial.
  appendMountBoundaryEvidence(facts.mountBoundaryCount, evidence);
  countsAreZero &= appendCountEvidence(facts.identityUnavailableBoundaryCount,
                                       "filesystem identity unavailable boundary", evidence);

  // Only a missing outcome makes the coverage unavailable; a failed or running scan has an outcome
  // and ends as partial below.
  if (!facts.outcome) {
    return StorageEnumerationCoverage::unavailable;
  }
  // For a complete whole-volume scan, 2 mount boundaries and zero elsewhere give complete, while a
  // single excluded item, or an unreadable count that is missing, gives partial.
  const bool complete = *facts.outcome == ScanCoverageOutcome::complete &&
                        facts.scope == StorageAccountingScanScope::wholeVolume && countsAreZero;
  return complete ? StorageEnumerationCoverage::complete : StorageEnumerationCoverage::partial;
}

bool StorageAccountingCalculator::appendCountEvidence(std::optional<std::int64_t> count, std::string_view label,
                                                      std::vector<StorageAccountingEvidence>& evidence) {
  // The same label feeds both texts: the underscored form goes into the code, the spaced form into
  // the title.
  const std::string code = underscored(label);
  if (!count) {
    evidence.push_back({fmt::format("unknown_{}_count", code), Level::caution,
                        fmt::format("The {} count is unknown", label),
                        "Unknown scan evidence prevents a complete accounting result.", std::nullopt});
    return false;
  }
  // A negative count is refused as a problem and also answers false, so it can never pass for
  // zero.
  if (*count < 0) {
    evidence.push_back({fmt::format("invalid_{}_count", code), Level::problem,
                        fmt::format("The {} count is invalid", label),
                        "A negative evidence count cannot establish scan completeness.", std::nullopt});
    return false;
  }
  if (*count == 0) {
    return true;
  }
  // With the label "excluded", a count of 1 gives "1 excluded item" and 3 gives "3 excluded
  // items", both under the code nonzero_excluded_count.
  evidence.push_back({fmt::format("nonzero_{}_count", code), Level::caution,
                      fmt::format("The scan reports {} {} item{}", *count, label, *count == 1 ? "" : "s"),
                      "This content may be represented in the unexplained remainder.", std::nullopt});
  return false;
}

void StorageAccountingCalculator::appendMountBoundaryEvidence(std::optional<std::int64_t> mountBoundaryCount,
                                                              std::vector<StorageAccountingEvidence>& evidence) {
  // Missing, zero and negative counts are all passed over in silence, unlike in
  // appendCountEvidence, because this line only informs and has no say in the verdict.
  if (!mountBoundaryCount || *mountBoundaryCount < 1) {
    return;
  }
  const std::int64_t count = *mountBoundaryCount;
  evidence.push_back(
      {"mount_boundary_count", Level::information,
       fmt::format("The scan stopped at {} mount boundar{}", count, count == 1 ? "y" : "ies"),
       "Those directories are on different filesystems and are outside the selected filesystem's scan scope.",
       std::nullopt});
}

}  // namespace quorrel
