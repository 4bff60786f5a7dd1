/*
 * Builds the completeness report by gathering candidate assessments that share one binding,
 * dropping those that could not be made and validating the rest as a set. Any failure along the
 * way yields no report.
 */
#include "Quorrel/coordinator/CLICompletenessReport.h"

#include <vector>

#include "Quorrel/coverageviews/ScanLifecycleAssessments.h"
#include "core/coverage/AnalysisEligibilityCompletenessAdapter.h"
#include "core/coverage/CompletenessAssessmentSet.h"
#include "core/coverage/FilesystemMetadataCompletenessAdapter.h"

namespace quorrel {
namespace {

// An idle scan counts as in progress, so it is not mistaken for a finished one. The return after
// the switch catches values outside the enumerators.
CompletenessScanLifecycle lifecycleOf(VolumeScanState initialScanState) {
  switch (initialScanState) {
    case VolumeScanState::idle:
    case VolumeScanState::scanning: return CompletenessScanLifecycle::inProgress;
    case VolumeScanState::complete: return CompletenessScanLifecycle::complete;
    case VolumeScanState::aborted: return CompletenessScanLifecycle::aborted;
  }
  return CompletenessScanLifecycle::failed;
}

// Turns any nullable result that can be dereferenced into an optional, moving the value out of the
// by-value parameter.
template <class Built>
std::optional<CompletenessAssessment> ifBuilt(Built built) {
  return built ? std::optional(std::move(*built)) : std::nullopt;
}

std::optional<CompletenessAssessment> unavailableAssessment(const CompletenessBinding& binding,
                                                            CompletenessSubject subject, CompletenessReason reason) {
  return ifBuilt(CompletenessAssessment::make(binding, subject, CompletenessState::unavailable, {reason}));
}

}  // namespace

std::optional<QuorrelCLICompletenessReport> cliCompletenessReport(
    const VolumeInfo& volume, const VolumeActorScanStatus& scanStatus,
    const std::optional<VolumeCompletenessBindingEvidence>& evidence) {
  // Evidence for version 7 says nothing about a status at version 8, so a mismatch gives no
  // report.
  if (!evidence || evidence->publishedVersion != scanStatus.publishedVersion) {
    return std::nullopt;
  }
  const CompletenessScanLifecycle lifecycle = lifecycleOf(scanStatus.initialScanState);
  const CompletenessBinding binding = evidence->binding(
      volume.rootKind == ScanRootKind::volume ? CompletenessScope::wholeRoot : CompletenessScope::subtree);

  // Kept in a variable because the allocated-bytes assessment below is derived from it as well.
  const std::optional<CompletenessAssessment> treePath =
      treePathEnumerationAssessment(binding, scanStatus.coverage, lifecycle, scanStatus.liveUpdatesPaused);
  // Each entry may be empty, and an empty one does not stop the others from being reported.
  const std::optional<CompletenessAssessment> candidates[] = {
      treePath,
      scanStatus.coverage ? ifBuilt(FilesystemMetadataCompletenessAdapter::assessment(
                                {binding, scanStatus.coverage->metadataCoverage()}, binding))
                          : std::nullopt,
      ifBuilt(AnalysisEligibilityCompletenessAdapter::assessment(
          binding, CompletenessAccessState::available, CompletenessCloudPlaceholderEvidence::notObserved,
          CompletenessPackageTraversalPolicy::descendAndAccountExactlyOnce, CompletenessFilterMembership::wholeScope)),
      indexedAllocatedBytesAssessment(binding, treePath),
      unavailableAssessment(binding, CompletenessSubject::physicalCapacityAccounting,
                            CompletenessReason::capacityUnavailable),
      unavailableAssessment(binding, CompletenessSubject::snapshotAttribution,
                            CompletenessReason::snapshotAttributionUnknown),
  };
  std::vector<CompletenessAssessment> assessments;
  for (const auto& candidate : candidates) {
    if (candidate) {
      assessments.push_back(*candidate);
    }
  }
  // This must come before front(), which needs at least one element.
  if (assessments.empty()) {
    return std::nullopt;
  }
  // Copied out first: arguments are evaluated in no fixed order, so reading front() inside the
  // call could meet a vector that was already moved from.
  CompletenessBinding setBinding = assessments.front().binding();
  auto assessmentSet = CompletenessAssessmentSet::make(std::move(setBinding), std::move(assessments));
  if (!assessmentSet) {
    return std::nullopt;
  }
  return QuorrelCLICompletenessReport::from(*assessmentSet);
}

}  // namespace quorrel
