/*
 * Works out how complete the data behind each secondary view is and turns it into a status to
 * show. Assessments are built from the published evidence, coverage and scan state, all for the
 * index version on screen. They then pass through a settling step, which keeps the last good list
 * so that a view does not lose its status while the identity is being refreshed. Facts that belong
 * to one view, such as change history or duplicate verification, are added after settling and are
 * therefore taken fresh on each call.
 */
#include <utility>

#include "Quorrel/coverageviews/ScanLifecycleAssessments.h"
#include "Quorrel/viewermodel/ViewerViewModel.h"
#include "core/analysis/duplicates/jobs/DuplicateAnalysisCompleteness.h"
#include "core/coverage/AnalysisEligibilityCompletenessAdapter.h"
#include "core/coverage/FilesystemMetadataCompletenessAdapter.h"
#include "core/coverage/ScanCoverageCompletenessAdapter.h"

namespace quorrel {
namespace {

using Assessments = std::vector<CompletenessAssessment>;

// An assessment that could not be made is left out and its error dropped, so a list may hold fewer
// subjects than were tried.
void appendIfMade(Assessments& list, std::expected<CompletenessAssessment, CompletenessAssessmentError> made) {
  if (made) {
    list.push_back(std::move(*made));
  }
}

void appendIfMade(Assessments& list, std::optional<CompletenessAssessment> made) {
  if (made) {
    list.push_back(std::move(*made));
  }
}

CompletenessScanLifecycle secondaryLifecycleOf(ViewerScanState state) {
  switch (state) {
    case ViewerScanState::scanning: return CompletenessScanLifecycle::inProgress;
    case ViewerScanState::aborted: return CompletenessScanLifecycle::aborted;
    case ViewerScanState::complete: return CompletenessScanLifecycle::complete;
  }
  // A value outside the enumeration is treated as a scan still running, so it cannot pass for a
  // complete one.
  return CompletenessScanLifecycle::inProgress;
}

// A filter narrows only the views that apply it. With an investigation filter set, search and file
// kinds are bounded while changes still covers the whole scope; a selected category alone bounds
// file kinds but not search.
CompletenessFilterMembership secondaryMembershipOf(const ViewerViewModel& model, SecondaryCompletenessSurface surface) {
  const bool filtered = model.currentInvestigationFilter->has_value();
  const bool bounded = (surface == SecondaryCompletenessSurface::search && filtered) ||
                       (surface == SecondaryCompletenessSurface::fileKinds &&
                        (filtered || model.selectedFileKindCategory->has_value()));
  return bounded ? CompletenessFilterMembership::boundedFilter : CompletenessFilterMembership::wholeScope;
}

// The assessments the published state supports now, all bound to the version shown; empty unless
// the actor has confirmed that version.
Assessments currentSecondaryAssessments(const ViewerViewModel& model, CompletenessFilterMembership membership,
                                        bool exactSnapshotBytes) {
  const std::optional<VolumeCompletenessBindingEvidence>& evidence = *model.completenessBindingEvidence;
  if (!evidence || evidence->publishedVersion != *model.snapshotIndexVersion) {
    return {};
  }
  // The scan's root kind decides if it is known. Otherwise anything not recorded as a whole volume
  // is taken as a subtree, the narrower claim.
  const bool subtree = model.storageScanRootKind ? *model.storageScanRootKind == ScanRootKind::directory
                                                 : model.storageScanScope != StorageAccountingScanScope::wholeVolume;
  const CompletenessBinding binding = evidence->binding(subtree ? CompletenessScope::subtree : CompletenessScope::wholeRoot);
  const CompletenessScanLifecycle lifecycle = secondaryLifecycleOf(*model.scanState);
  const std::optional<ScanCoverageSnapshot>& coverage = *model.scanCoverage;

  std::optional<CompletenessAssessment> treePaths;
  // With coverage the paths are judged from what the scan recorded; before that, the scan's
  // lifecycle is all there is to go by.
  if (coverage) {
    auto made = ScanCoverageCompletenessAdapter::treePathEnumerationAssessment(
        {binding, *coverage}, binding, lifecycle, CompletenessPackageTraversalPolicy::descendAndAccountExactlyOnce);
    treePaths = made ? std::optional(std::move(*made)) : std::nullopt;
  } else {
    treePaths = scanLifecycleTreePathAssessment(binding, lifecycle);
  }

  Assessments list;
  appendIfMade(list, treePaths);
  if (coverage) {
    appendIfMade(list, FilesystemMetadataCompletenessAdapter::assessment({binding, coverage->metadataCoverage()}, binding));
  }
  // Only the eligibility assessment is narrowed to the filter. The others describe the scan itself
  // and keep the subtree or root scope.
  CompletenessBinding eligibilityBinding = binding;
  if (membership == CompletenessFilterMembership::boundedFilter) {
    eligibilityBinding.scope = CompletenessScope::boundedFilter;
  }
  appendIfMade(list, AnalysisEligibilityCompletenessAdapter::assessment(
                         eligibilityBinding, CompletenessAccessState::available,
                         CompletenessCloudPlaceholderEvidence::notObserved,
                         CompletenessPackageTraversalPolicy::descendAndAccountExactlyOnce, membership));
  // The byte total is judged from the path assessment made above, so it has to come after it. That
  // value is still there because appendIfMade takes its own copy.
  appendIfMade(list, indexedAllocatedBytesAssessment(binding, treePaths));
  // A known volume capacity still gives only an estimate, since APFS files can share extents and
  // per-file sizes need not add up to the space really used.
  appendIfMade(list, model.volumeTotalCapacityBytes->has_value()
                         ? CompletenessAssessment::make(binding, CompletenessSubject::physicalCapacityAccounting,
                                                        CompletenessState::estimated,
                                                        {CompletenessReason::apfsSharedExtentUncertainty})
                         : CompletenessAssessment::make(binding, CompletenessSubject::physicalCapacityAccounting,
                                                        CompletenessState::unavailable,
                                                        {CompletenessReason::capacityUnavailable}));
  // The caller says whether it has exact snapshot sizes; without them the attribution is
  // unavailable, with the reason given, and not merely left out.
  appendIfMade(list, exactSnapshotBytes
                         ? CompletenessAssessment::make(binding, CompletenessSubject::snapshotAttribution,
                                                        CompletenessState::complete, {})
                         : CompletenessAssessment::make(binding, CompletenessSubject::snapshotAttribution,
                                                        CompletenessState::unavailable,
                                                        {CompletenessReason::snapshotAttributionUnknown}));
  return list;
}

// Lists settled under different conditions stay apart: search with a filter and search without one
// get separate keys, so neither can stand in for the other.
std::string secondarySettlementKey(SecondaryCompletenessSurface surface, CompletenessFilterMembership membership,
                                   bool exactSnapshotBytes) {
  return std::string(rawValue(surface)) + "|" + std::string(rawValue(membership)) + "|" +
         (exactSnapshotBytes ? "exact-snapshot-bytes" : "no-exact-snapshot-bytes");
}

// How the change log's history stands: degraded Watch, no Watch, history cut short, or whole.
std::optional<CompletenessAssessment> changeHistoryAssessment(const ViewerViewModel& model,
                                                              const CompletenessBinding& binding) {
  CompletenessState state = CompletenessState::complete;
  std::set<CompletenessReason> reasons;
  // The order decides which reason is shown. If Watch is degraded and the history is truncated as
  // well, only the degradation is reported.
  if (model.degradationReason->has_value()) {
    state = CompletenessState::partial;
    reasons = {CompletenessReason::watchDegraded};
  } else if (*model.isSnapshotTier) {
    state = CompletenessState::unavailable;
    reasons = {CompletenessReason::watchDisabled};
  } else if (*model.changeLogHistoryTruncated) {
    state = CompletenessState::partial;
    reasons = {CompletenessReason::changeHistoryTruncated};
  }
  auto made = CompletenessAssessment::make(binding, CompletenessSubject::changeHistory, state, reasons);
  return made ? std::optional(std::move(*made)) : std::nullopt;
}

std::optional<CompletenessAssessment> contentVerificationAssessment(const std::optional<DuplicateAnalysisJobSnapshot>& job,
                                                                    const CompletenessBinding& binding) {
  // The job is compared with the version the other assessments are bound to, so one made for
  // another tree is not taken as proof for this one.
  const DuplicateJobCompleteness verification = DuplicateJobCompleteness::of(job, binding.publishedVersion);
  auto made = CompletenessAssessment::make(binding, CompletenessSubject::contentVerification, verification.state,
                                           {verification.reasons.begin(), verification.reasons.end()});
  return made ? std::optional(std::move(*made)) : std::nullopt;
}

}  // namespace

// Returns the current assessments and remembers them. If there are none while an identity refresh
// is running, the list last remembered for the same conditions is returned instead.
std::vector<CompletenessAssessment> ViewerViewModel::settledSecondaryAssessments(SecondaryCompletenessSurface surface,
                                                                                 bool exactSnapshotBytes) {
  const CompletenessFilterMembership membership = secondaryMembershipOf(*this, surface);
  Assessments current = currentSecondaryAssessments(*this, membership, exactSnapshotBytes);
  const bool coverage = surface == SecondaryCompletenessSurface::coverage;
  const std::string key = secondarySettlementKey(surface, membership, exactSnapshotBytes);
  // Outside a refresh an empty list is returned as it is, so old assessments are not shown for a
  // version that nothing is about to confirm.
  if (completenessIdentityRefreshInFlight && current.empty()) {
    const auto settled = secondarySettledByKey.find(key);
    current = coverage ? coverageSettledCompletenessAssessments
                       : (settled == secondarySettledByKey.end() ? Assessments{} : settled->second);
  }
  // An empty list does not replace a good one. The coverage view has its own slot, and because
  // just the chosen side of the expression is evaluated, it adds no entry to the map.
  if (!current.empty()) {
    (coverage ? coverageSettledCompletenessAssessments : secondarySettledByKey[key]) = current;
  }
  return current;
}

SecondaryCompletenessStatus ViewerViewModel::secondaryCompletenessStatus(SecondaryCompletenessSurface surface,
                                                                         bool exactSnapshotBytes) {
  Assessments list = settledSecondaryAssessments(surface, exactSnapshotBytes);
  // The history assessment borrows the binding of the first entry, so it speaks of the same
  // version even when the list is a remembered one. An empty list has no binding to borrow and
  // stays empty.
  if (surface == SecondaryCompletenessSurface::changes && !list.empty()) {
    appendIfMade(list, changeHistoryAssessment(*this, list.front().binding()));
  }
  return SecondaryCompletenessStatus::make(surface, list);
}

// The duplicates view asks without exact snapshot bytes and adds how far the given job has
// verified file contents. As that is added after settling, a change in the job shows at once.
SecondaryCompletenessStatus ViewerViewModel::secondaryCompletenessStatus(
    const std::optional<DuplicateAnalysisJobSnapshot>& job) {
  Assessments list = settledSecondaryAssessments(SecondaryCompletenessSurface::duplicates, false);
  if (!list.empty()) {
    appendIfMade(list, contentVerificationAssessment(job, list.front().binding()));
  }
  return SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::duplicates, list);
}

// There is nothing to present until coverage has been published. Counts are formatted through this
// model, so they look the same as its other numbers.
std::optional<ScanCoveragePresentation> ViewerViewModel::scanCoveragePresentation() const {
  const std::optional<ScanCoverageSnapshot>& coverage = *scanCoverage;
  if (!coverage) {
    return std::nullopt;
  }
  return ScanCoveragePresentation::make(ScanCoverageInput::make(*coverage, *rootPath, *isSnapshotTier),
                                        [this](std::int64_t count) { return formattedCount(count); });
}

}  // namespace quorrel
