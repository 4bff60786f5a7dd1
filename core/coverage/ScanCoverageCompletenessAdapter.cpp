/*
 * Judges how fully a scanned tree was enumerated, gathering reasons from the coverage snapshot,
 * the scan's lifecycle and the package policy. The evidence must match the binding and the
 * snapshot its published version, or an error is returned instead of an assessment. The checks
 * after that are independent, so several reasons can stand together, and a single one makes the
 * state partial.
 */
#include "core/coverage/ScanCoverageCompletenessAdapter.h"

#include <set>

namespace quorrel {
namespace {

// The coverage outcome counts only when the lifecycle is complete: aborted with a failed outcome
// gives scanAborted, complete with a failed outcome gives scanFailed. As one reason at most comes
// back, these two are never reported together.
std::optional<CompletenessReason> lifecycleReason(CompletenessScanLifecycle lifecycle, ScanCoverageOutcome outcome) {
  switch (lifecycle) {
    case CompletenessScanLifecycle::inProgress:
      return CompletenessReason::scanInProgress;
    case CompletenessScanLifecycle::aborted:
      return CompletenessReason::scanAborted;
    case CompletenessScanLifecycle::failed:
      return CompletenessReason::scanFailed;
    case CompletenessScanLifecycle::complete:
      break;
  }
  // A scan reported complete still defers to how its coverage ended.
  switch (outcome) {
    case ScanCoverageOutcome::failed:
      return CompletenessReason::scanFailed;
    case ScanCoverageOutcome::inProgress:
      return CompletenessReason::scanInProgress;
    case ScanCoverageOutcome::complete:
    // A partial outcome gives no reason of its own here; the snapshot checks in the caller supply
    // the specific ones.
    case ScanCoverageOutcome::partial:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::expected<CompletenessAssessment, CompletenessAssessmentError>
ScanCoverageCompletenessAdapter::treePathEnumerationAssessment(
    const CompletenessBoundEvidence<ScanCoverageSnapshot>& evidence, const CompletenessBinding& binding,
    CompletenessScanLifecycle scanLifecycle, CompletenessPackageTraversalPolicy packageTraversalPolicy) {
  using Error = CompletenessAssessmentError;
  if (auto matches = evidence.binding.validateMatches(binding); !matches) {
    return std::unexpected(matches.error());
  }
  const ScanCoverageSnapshot& snapshot = evidence.value;
  // The snapshot carries its own version apart from the evidence's binding, so a matching binding
  // alone does not show that the snapshot belongs to that publication.
  if (snapshot.publishedVersion() != binding.publishedVersion) {
    return std::unexpected(
        Error{Error::PublishedVersionMismatch{binding.publishedVersion, snapshot.publishedVersion()}});
  }

  std::set<CompletenessReason> reasons;
  const ScanFilesystemReadability readability = snapshot.filesystemReadability();
  // Either source is enough: one observed unreadable item gives the reason whatever the
  // readability value says. The report is tested for presence before its count is read.
  if (readability == ScanFilesystemReadability::partiallyReadable ||
      readability == ScanFilesystemReadability::unreadable ||
      (snapshot.unreadableReport() && snapshot.unreadableReport()->observedCount >= 1)) {
    reasons.insert(CompletenessReason::unreadable);
  }
  // Rules without a descriptor count too: an empty descriptor list with one undescribed rule still
  // gives the reason.
  if (!snapshot.exclusionDescriptors().empty() || snapshot.undescribedExclusionRuleCount() >= 1) {
    reasons.insert(CompletenessReason::exclusionsOrPruning);
  }
  if (snapshot.filesystemBoundaryCoverage().mountBoundaryCount >= 1) {
    reasons.insert(CompletenessReason::mountBoundary);
  }
  if (snapshot.filesystemBoundaryCoverage().identityUnavailableCount >= 1) {
    reasons.insert(CompletenessReason::boundaryIdentityUnavailable);
  }
  // The test names the one policy that leaves no gap, so a policy added later is qualified unless
  // it is exempted here.
  if (packageTraversalPolicy != CompletenessPackageTraversalPolicy::descendAndAccountExactlyOnce) {
    reasons.insert(CompletenessReason::packagePolicy);
  }
  if (auto reason = lifecycleReason(scanLifecycle, snapshot.outcome())) {
    reasons.insert(*reason);
  }
  // Each reason inserted above allows partial and belongs to treePathEnumeration. One that allows
  // only another state, such as authorizationLost, would not fit this choice.
  const CompletenessState state = reasons.empty() ? CompletenessState::complete : CompletenessState::partial;
  return CompletenessAssessment::make(binding, CompletenessSubject::treePathEnumeration, state, reasons);
}

}  // namespace quorrel
