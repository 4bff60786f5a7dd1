/*
 * Gathers what is known about the completeness of the data one viewer surface shows, and hands the
 * list to SecondaryCompletenessStatus::make. Both secondaryCompletenessStatus overloads go through
 * settledSecondaryAssessments, which builds a list from the model's published fields and passes it
 * with a key to settleSecondary. The change-history or content-verification assessment is appended
 * after that step, with the binding of the list's first entry. scanCoveragePresentation stands
 * apart and formats the coverage snapshot directly.
 */
#include <utility>

#include "Quorrel/coverageviews/ScanLifecycleAssessments.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/analysis/duplicates/jobs/DuplicateAnalysisCompleteness.h"
#include "core/coverage/AnalysisEligibilityCompletenessAdapter.h"
#include "core/coverage/FilesystemMetadataCompletenessAdapter.h"

namespace quorrel {
namespace {

using SecondaryAssessmentList = std::vector<CompletenessAssessment>;

// A failed make is dropped with its error: the list then simply lacks that subject, and the
// remaining ones are still added.
void appendSecondaryAssessment(SecondaryAssessmentList& list,
                               std::expected<CompletenessAssessment, CompletenessAssessmentError> made) {
  if (made) {
    list.push_back(std::move(*made));
  }
}

// Taken by value, so passing a const optional copies it and the caller can go on using its own.
void appendSecondaryAssessment(SecondaryAssessmentList& list, std::optional<CompletenessAssessment> made) {
  if (made) {
    list.push_back(std::move(*made));
  }
}

// The filter and the selected category are both read from the file-kinds state, but count per
// surface. With a category selected and no investigation filter, fileKinds is boundedFilter while
// search stays wholeScope; surfaces other than these two are wholeScope whatever is filtered.
CompletenessFilterMembership secondaryMembershipOf(const ViewerViewModel& model, SecondaryCompletenessSurface surface) {
  const bool filtered = model.fileKinds().currentInvestigationFilter->has_value();
  const bool bounded = (surface == SecondaryCompletenessSurface::search && filtered) ||
                       (surface == SecondaryCompletenessSurface::fileKinds &&
                        (filtered || model.fileKinds().selectedFileKindCategory->has_value()));
  return bounded ? CompletenessFilterMembership::boundedFilter : CompletenessFilterMembership::wholeScope;
}

// The assessments the published state supports now, all bound to the version shown; empty unless
// the actor has confirmed that version.
SecondaryAssessmentList currentSecondaryAssessments(const ViewerViewModel& model,
                                                    CompletenessFilterMembership membership, bool exactSnapshotBytes) {
  const std::optional<VolumeCompletenessBindingEvidence>& evidence = *model.completenessEvidence().completenessBindingEvidence;
  // Evidence for version 7 while the model shows version 8 gives an empty list, so nothing is
  // bound to a tree other than the one it was confirmed for.
  if (!evidence || evidence->publishedVersion != *model.snapshotIndexVersion) {
    return {};
  }
  // A known root kind decides alone. Without one, any accounting scope other than wholeVolume
  // counts as a subtree.
  const bool subtree = model.capacity().rootKind() ? *model.capacity().rootKind() == ScanRootKind::directory
                                                 : model.capacity().scanScope() != StorageAccountingScanScope::wholeVolume;
  const CompletenessBinding binding =
      evidence->binding(subtree ? CompletenessScope::subtree : CompletenessScope::wholeRoot);
  const CompletenessScanLifecycle lifecycle = completenessLifecycleOf(*model.scanState);
  const std::optional<ScanCoverageSnapshot>& coverage = *model.scanCoverage;

  // Kept in a local because it is used twice: as an entry of its own and as input to the
  // indexed-allocated-bytes assessment below.
  const std::optional<CompletenessAssessment> treePaths =
      treePathEnumerationAssessment(binding, coverage, lifecycle, *model.liveUpdatesPaused);

  SecondaryAssessmentList list;
  appendSecondaryAssessment(list, treePaths);
  // Without a coverage snapshot the metadata subject is left out of the list, not reported as
  // unavailable.
  if (coverage) {
    appendSecondaryAssessment(
        list, FilesystemMetadataCompletenessAdapter::assessment({binding, coverage->metadataCoverage()}, binding));
  }
  // Narrowing a copy keeps the bounded scope to the eligibility assessment; the entries made from
  // `binding` still speak for the whole root or subtree.
  CompletenessBinding eligibilityBinding = binding;
  if (membership == CompletenessFilterMembership::boundedFilter) {
    eligibilityBinding.scope = CompletenessScope::boundedFilter;
  }
  appendSecondaryAssessment(list, AnalysisEligibilityCompletenessAdapter::assessment(
                                      eligibilityBinding, CompletenessAccessState::available,
                                      CompletenessCloudPlaceholderEvidence::notObserved,
                                      CompletenessPackageTraversalPolicy::descendAndAccountExactlyOnce, membership));
  appendSecondaryAssessment(list, indexedAllocatedBytesAssessment(binding, treePaths));
  appendSecondaryAssessment(list, model.physicalCapacityAssessment(binding));
  // Snapshot attribution is requested in both cases: complete needs no reason, unavailable carries
  // one.
  appendSecondaryAssessment(list, exactSnapshotBytes
                                      ? CompletenessAssessment::make(binding, CompletenessSubject::snapshotAttribution,
                                                                     CompletenessState::complete, {})
                                      : CompletenessAssessment::make(binding, CompletenessSubject::snapshotAttribution,
                                                                     CompletenessState::unavailable,
                                                                     {CompletenessReason::snapshotAttributionUnknown}));
  return list;
}

// Joins everything that changes which list is right, so a list settled under one filter state is
// not looked up for another. Two calls that differ just in exactSnapshotBytes get keys ending in
// "|exact-snapshot-bytes" and "|no-exact-snapshot-bytes".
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
  // The order of the branches is their precedence, and one reason is reported at most: a degraded
  // Watch whose history is also truncated yields watchDegraded alone.
  if (model.degradationReason->has_value()) {
    state = CompletenessState::partial;
    reasons = {CompletenessReason::watchDegraded};
  } else if (*model.isSnapshotTier) {
    state = CompletenessState::unavailable;
    reasons = {CompletenessReason::watchDisabled};
  } else if (*model.changeLog().changeLogHistoryTruncated) {
    state = CompletenessState::partial;
    reasons = {CompletenessReason::changeHistoryTruncated};
  }
  auto made = CompletenessAssessment::make(binding, CompletenessSubject::changeHistory, state, reasons);
  return made ? std::optional(std::move(*made)) : std::nullopt;
}

std::optional<CompletenessAssessment> contentVerificationAssessment(
    const std::optional<DuplicateAnalysisJobSnapshot>& job, const CompletenessBinding& binding) {
  // The job is judged against the version named by the binding, so the result speaks for the same
  // tree as the rest of the list.
  const DuplicateJobCompleteness verification = DuplicateJobCompleteness::of(job, binding.publishedVersion);
  auto made = CompletenessAssessment::make(binding, CompletenessSubject::contentVerification, verification.state,
                                           {verification.reasons.begin(), verification.reasons.end()});
  return made ? std::optional(std::move(*made)) : std::nullopt;
}

// The surface's current assessments, or while the actor confirms a new version the settled ones;
// a non-empty list becomes the settled one for the surface's key.
SecondaryAssessmentList settledSecondaryAssessments(ViewerViewModel& model, SecondaryCompletenessSurface surface,
                                                    bool exactSnapshotBytes) {
  // Worked out once and used for both the key and the list, so the two cannot disagree about the
  // filter.
  const CompletenessFilterMembership membership = secondaryMembershipOf(model, surface);
  return model.completenessEvidence().settleSecondary(
      secondarySettlementKey(surface, membership, exactSnapshotBytes),
      surface == SecondaryCompletenessSurface::coverage,
      currentSecondaryAssessments(model, membership, exactSnapshotBytes));
}

}  // namespace

SecondaryCompletenessStatus ViewerViewModel::secondaryCompletenessStatus(SecondaryCompletenessSurface surface,
                                                                         bool exactSnapshotBytes) {
  SecondaryAssessmentList list = settledSecondaryAssessments(*this, surface, exactSnapshotBytes);
  // Appended after settling, so the history state is read afresh even when the rest of the list is
  // an earlier, settled one. The emptiness test must come before front(), which needs an entry to
  // take the binding from.
  if (surface == SecondaryCompletenessSurface::changes && !list.empty()) {
    appendSecondaryAssessment(list, changeHistoryAssessment(*this, list.front().binding()));
  }
  return SecondaryCompletenessStatus::make(surface, list);
}

// Serves the duplicates surface, whose verification state comes from the caller's job and not from
// the model. Passing false for exact snapshot bytes makes snapshot attribution unavailable here.
SecondaryCompletenessStatus ViewerViewModel::secondaryCompletenessStatus(
    const std::optional<DuplicateAnalysisJobSnapshot>& job) {
  SecondaryAssessmentList list = settledSecondaryAssessments(*this, SecondaryCompletenessSurface::duplicates, false);
  if (!list.empty()) {
    appendSecondaryAssessment(list, contentVerificationAssessment(job, list.front().binding()));
  }
  return SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::duplicates, list);
}

// Gives nothing until a coverage snapshot is published; root path and tier are read at the time of
// the call.
std::optional<ScanCoveragePresentation> ViewerViewModel::scanCoveragePresentation() const {
  const std::optional<ScanCoverageSnapshot>& coverage = *scanCoverage;
  if (!coverage) {
    return std::nullopt;
  }
  return ScanCoveragePresentation::make(ScanCoverageInput::make(*coverage, *rootPath, *isSnapshotTier),
                                        [this](std::int64_t count) { return formattedCount(count); });
}

}  // namespace quorrel
