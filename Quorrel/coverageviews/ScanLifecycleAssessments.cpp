/*
 * Works out how complete a scan's tree of paths and its byte total are, giving an assessment or
 * nothing. The tree-path result comes first, from the coverage snapshot or the scan's lifecycle,
 * and the caller hands it to the byte assessment, which looks only at its state. Assessments built
 * here pass through one helper that turns a refused combination into nothing, so callers cannot
 * tell a refusal from a case that needs no assessment.
 */
#include "Quorrel/coverageviews/ScanLifecycleAssessments.h"

#include "core/coverage/ScanCoverageCompletenessAdapter.h"

namespace quorrel {
namespace {

// The assessment, or nothing when the state and reasons break the assessment rules.
std::optional<CompletenessAssessment> assessmentIfValid(const CompletenessBinding& binding,
                                                        CompletenessSubject subject, CompletenessState state,
                                                        const std::set<CompletenessReason>& reasons) {
  auto assessment = CompletenessAssessment::make(binding, subject, state, reasons);
  return assessment ? std::optional(std::move(*assessment)) : std::nullopt;
}

}  // namespace

std::optional<CompletenessAssessment> treePathEnumerationAssessment(const CompletenessBinding& binding,
                                                                    const std::optional<ScanCoverageSnapshot>& coverage,
                                                                    CompletenessScanLifecycle lifecycle,
                                                                    bool liveUpdatesPaused) {
  std::optional<CompletenessAssessment> treePaths;
  if (coverage) {
    // The same binding goes in beside the coverage and again on its own, so the two cannot differ
    // here.
    auto made = ScanCoverageCompletenessAdapter::treePathEnumerationAssessment(
        {binding, *coverage}, binding, lifecycle, CompletenessPackageTraversalPolicy::descendAndAccountExactlyOnce);
    // This return comes before the pause check: coverage that is refused gives nothing even while
    // updates are paused, and the lifecycle is not used as a substitute.
    if (!made) {
      return std::nullopt;
    }
    treePaths = std::move(*made);
  } else {
    treePaths = scanLifecycleTreePathAssessment(binding, lifecycle);
  }
  if (!liveUpdatesPaused) {
    return treePaths;
  }
  // A pause forces partial whatever the tree's own state was, and keeps its reasons. An aborted
  // scan without coverage ends with watchDegraded and scanAborted; a complete one ends with
  // watchDegraded alone.
  std::set<CompletenessReason> reasons{CompletenessReason::watchDegraded};
  if (treePaths) {
    reasons.insert(treePaths->reasons().begin(), treePaths->reasons().end());
  }
  return assessmentIfValid(binding, CompletenessSubject::treePathEnumeration, CompletenessState::partial, reasons);
}

std::optional<CompletenessAssessment> scanLifecycleTreePathAssessment(const CompletenessBinding& binding,
                                                                      CompletenessScanLifecycle lifecycle) {
  // This starting value survives only if the lifecycle holds a value outside the enum.
  CompletenessReason reason = CompletenessReason::scanInProgress;
  switch (lifecycle) {
    case CompletenessScanLifecycle::complete: return std::nullopt;
    case CompletenessScanLifecycle::inProgress: reason = CompletenessReason::scanInProgress; break;
    case CompletenessScanLifecycle::aborted: reason = CompletenessReason::scanAborted; break;
    case CompletenessScanLifecycle::failed: reason = CompletenessReason::scanFailed; break;
  }
  return assessmentIfValid(binding, CompletenessSubject::treePathEnumeration, CompletenessState::partial, {reason});
}

std::optional<CompletenessAssessment> indexedAllocatedBytesAssessment(
    const CompletenessBinding& binding, const std::optional<CompletenessAssessment>& treePathAssessment) {
  if (!treePathAssessment) {
    return std::nullopt;
  }
  // The result carries `binding`, not the one inside the tree-path assessment; the two are not
  // compared, so callers pass a matching pair.
  if (treePathAssessment->state() == CompletenessState::complete) {
    return assessmentIfValid(binding, CompletenessSubject::indexedAllocatedBytes, CompletenessState::complete, {});
  }
  // The tree's own reasons are not carried over: a tree that is partial for watchDegraded gives
  // bytes that are partial for enumerationIncomplete only.
  return assessmentIfValid(binding, CompletenessSubject::indexedAllocatedBytes, CompletenessState::partial,
                           {CompletenessReason::enumerationIncomplete});
}

}  // namespace quorrel
