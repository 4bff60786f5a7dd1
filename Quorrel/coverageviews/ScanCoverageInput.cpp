/*
 * Flattens a scan coverage snapshot into a plain value that the presentation code can read without
 * going back to the snapshot. Most fields are copied across; the lifecycle, the tier and the
 * exclusion counts are derived, and counters are clamped so that later wording never sees a
 * negative number.
 */
#include "Quorrel/coverageviews/ScanCoverageInput.h"

#include <algorithm>

namespace quorrel {
namespace {

ScanCoverageInput::Lifecycle coverageLifecycleOf(const ScanCoverageSnapshot& snapshot) {
  switch (snapshot.outcome()) {
    case ScanCoverageOutcome::inProgress: return ScanCoverageInput::Lifecycle::scanning;
    case ScanCoverageOutcome::complete: return ScanCoverageInput::Lifecycle::complete;
    case ScanCoverageOutcome::partial:
      // A partial outcome is ambiguous: with a failure code the scan stopped early, without one it
      // ran to its end and merely has gaps.
      return snapshot.failureCode() ? ScanCoverageInput::Lifecycle::aborted : ScanCoverageInput::Lifecycle::complete;
    case ScanCoverageOutcome::failed: return ScanCoverageInput::Lifecycle::aborted;
  }
  return ScanCoverageInput::Lifecycle::aborted;
}

}  // namespace

ScanCoverageInput ScanCoverageInput::make(const ScanCoverageSnapshot& snapshot, const std::string& rootPath,
                                          bool isSnapshotTier) {
  const std::optional<ScanProgress>& progress = snapshot.bestKnownProgress();
  ScanCoverageInput input;
  input.scannedRoot = rootPath;
  input.authorizedRoot = rootPath;
  input.lifecycle = coverageLifecycleOf(snapshot);
  input.tier = isSnapshotTier ? Tier::snapshot : Tier::live;
  input.source = snapshot.source();
  input.outcome = snapshot.outcome();
  input.accessScope = snapshot.accessScope();
  // Without progress this is 0, the same as a scan that saw no unreadable path; bestKnownProgress
  // keeps the two apart.
  input.observedUnreadableCount = progress ? std::max<std::int64_t>(progress->unreadableCount, 0) : 0;
  input.unreadableReport = snapshot.unreadableReport();
  // Clamped before the sum below, so a negative count cannot cancel described rules: 3 descriptors
  // and -1 give 3 rules, 3 and 2 give 5.
  const std::int64_t undescribed = std::max<std::int64_t>(snapshot.undescribedExclusionRuleCount(), 0);
  input.exclusions.configuredRuleCount =
      std::max<std::int64_t>(static_cast<std::int64_t>(snapshot.exclusionDescriptors().size()) + undescribed, 0);
  // Without progress the match count stays absent rather than 0, which the exclusion fact reports
  // as observations unavailable.
  if (progress) {
    input.exclusions.observedMatchCount = std::max<std::int64_t>(progress->excludedCount, 0);
    input.exclusions.prunedDescendantsWithoutEnumeration = progress->excludedCount > 0;
  }
  input.exclusions.descriptors = snapshot.exclusionDescriptors();
  input.exclusions.undescribedRuleCount = undescribed;
  input.metadataCoverage = snapshot.metadataCoverage();
  input.bestKnownProgress = progress;
  input.filesystemBoundaryCoverage = snapshot.filesystemBoundaryCoverage();
  input.filesystemBoundaryReport = snapshot.filesystemBoundaryReport();
  input.failureCode = snapshot.failureCode();
  input.failureReason = snapshot.failureReason();
  return input;
}

}  // namespace quorrel
