/*
 * Assembles the assessments of how complete the viewer's figures are, and finds the earliest
 * plausible modification date in the scanned tree. Assessments are built only when the evidence,
 * the coverage and the snapshot carry the same version, and the four basic ones come together or
 * not at all. completenessPresentation passes that set, or its absence, through settlePrimary and
 * turns the choice into what the active visualization presents. The date is found separately by a
 * background walk, whose answer is accepted only while its task and tree version are still
 * current.
 */
#include <utility>

#include "Quorrel/coverageviews/ScanLifecycleAssessments.h"
#include "Quorrel/viewer/model/EarliestPlausibleModificationDate.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/coverage/FilesystemMetadataCompletenessAdapter.h"
#include "core/coverage/storage/StorageAccountingCalculator.h"
#include "core/coverage/storage/StorageAccountingCompletenessAdapter.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {
namespace {

// Whether the starting scan Growth compares with describes the same root as the figures.
std::optional<CompletenessAssessment> baselineComparabilityAssessment(
    const CompletenessBinding& binding, const GrowthBaselineAvailability& availability,
    const std::optional<std::string>& rootIdentityValue) {
  // These defaults stand for a baseline that is not available or has no root identity. A matching
  // root raises the state only to estimated, because the baseline's own coverage is unknown;
  // another root stays unavailable but with the mismatch as its reason.
  CompletenessState state = CompletenessState::unavailable;
  CompletenessReason reason = CompletenessReason::baselineUnavailable;
  if (availability.state == GrowthBaselineAvailability::State::available && rootIdentityValue) {
    const bool sameRoot = *rootIdentityValue == binding.rootIdentity.opaqueValue();
    state = sameRoot ? CompletenessState::estimated : CompletenessState::unavailable;
    reason = sameRoot ? CompletenessReason::baselineCoverageUnknown : CompletenessReason::baselineScopeMismatch;
  }
  auto built = CompletenessAssessment::make(binding, CompletenessSubject::baselineComparability, state, {reason});
  return built ? std::optional(std::move(*built)) : std::nullopt;
}

}  // namespace

std::optional<std::vector<CompletenessAssessment>> ViewerViewModel::currentPrimaryCompletenessAssessments() const {
  const std::optional<VolumeCompletenessBindingEvidence>& evidence = *completenessEvidence_.completenessBindingEvidence;
  // Evidence for version 12 says nothing about a snapshot at version 13, so a mismatch yields no
  // assessments instead of wrong ones.
  if (!evidence || evidence->publishedVersion != *snapshotIndexVersion) {
    return std::nullopt;
  }
  const std::optional<ScanCoverageSnapshot>& coverage = *scanCoverage;
  // Coverage has to match the same version, and an unknown scan scope could not be bound as either
  // a whole root or a subtree.
  if (!coverage || coverage->publishedVersion() != evidence->publishedVersion ||
      capacity_.scanScope() == StorageAccountingScanScope::unknown) {
    return std::nullopt;
  }
  const CompletenessBinding binding = evidence->binding(
      capacity_.scanScope() == StorageAccountingScanScope::wholeVolume ? CompletenessScope::wholeRoot
                                                                  : CompletenessScope::subtree);

  // The tree and its bytes as every other surface assesses them: a selected folder's figures are
  // complete when the folder was read whole (the binding's scope says it is a folder).
  auto treePaths = treePathEnumerationAssessment(binding, coverage, completenessLifecycleOf(*scanState),
                                                 *liveUpdatesPaused);
  // Derived from the tree path assessment, so it has to be made before that one is moved into the
  // set.
  auto indexedBytes = indexedAllocatedBytesAssessment(binding, treePaths);
  auto capacity = physicalCapacityAssessment(binding);
  auto metadata = FilesystemMetadataCompletenessAdapter::assessment({binding, coverage->metadataCoverage()}, binding);
  if (!treePaths || !indexedBytes || !capacity || !metadata) {
    return std::nullopt;  // never a partial set
  }
  std::vector<CompletenessAssessment> set{std::move(*treePaths), std::move(*indexedBytes), std::move(*capacity),
                                          std::move(*metadata)};
  if (*navigation_.activeVisualization == VisualizationKind::growth) {
    // A reload of the starting scan under a shown comparison keeps the chip on what settled.
    const ViewerGrowthBaseline& starting = growthBaseline_;
    // Only a reload under a comparison already shown uses the settled baseline. A first load, with
    // no comparison yet, takes the current availability and comes out as baselineUnavailable.
    const bool reloading = growthComparison_.growthTab->has_value() &&
                           starting.growthBaselineAvailability->state == GrowthBaselineAvailability::State::loading;
    auto baseline = reloading ? baselineComparabilityAssessment(binding, starting.growthBaselineSettledAvailability(),
                                                                starting.growthBaselineSettledRootIdentityValue())
                              : baselineComparabilityAssessment(binding, *starting.growthBaselineAvailability,
                                                                *starting.growthBaselineRootIdentityValue);
    // The baseline is an extra: if it cannot be built, the four basic assessments are still
    // returned.
    if (baseline) {
      set.push_back(std::move(*baseline));
    }
  }
  return set;
}

std::optional<CompletenessAssessment> ViewerViewModel::physicalCapacityAssessment(
    const CompletenessBinding& binding) const {
  constexpr CompletenessSubject subject = CompletenessSubject::physicalCapacityAccounting;
  // The unavailable assessment is the starting answer and stands when the scan scope is unknown.
  std::expected<CompletenessAssessment, CompletenessAssessmentError> made =
      CompletenessAssessment::make(binding, subject, CompletenessState::unavailable,
                                   {CompletenessReason::capacityUnavailable});
  if (capacity_.scanScope() != StorageAccountingScanScope::unknown) {
    StorageAccountingInput input;
    input.totalCapacityBytes = capacity_.observation().totalCapacityBytes;
    input.basicAvailableCapacityBytes = capacity_.observation().basicAvailableCapacityBytes;
    input.importantUsageAvailableCapacityBytes = capacity_.observation().importantUsageAvailableCapacityBytes;
    input.opportunisticUsageAvailableCapacityBytes = capacity_.observation().opportunisticUsageAvailableCapacityBytes;
    // The indexed bytes come from the published snapshot, while the capacity figures above come
    // from the volume observation.
    input.indexedAllocatedBytes = *snapshotTotalBytes;
    const std::optional<ScanCoverageSnapshot>& coverage = *scanCoverage;
    // Absent coverage is passed as a null pointer; otherwise the pointer refers to the model's own
    // snapshot and is not a copy.
    input.scanCoverage = StorageAccountingScanCoverageFacts::make(capacity_.scanScope(), coverage ? &*coverage : nullptr);
    made = StorageAccountingCompletenessAdapter::physicalCapacityAccountingAssessment(
        {binding, StorageAccountingCalculator::calculate(input)}, binding);
    // Only where files can share blocks does the sum of their allocations estimate the space used.
    if (made && made->state() == CompletenessState::estimated && !capacity_.observation().filesMayShareBlocks) {
      // Only an estimated state is raised to complete, and the reasons are dropped with it. Any
      // other state passes through unchanged.
      made = CompletenessAssessment::make(binding, subject, CompletenessState::complete, {});
    }
  }
  // A failed construction loses its error here and becomes nullopt, which makes
  // currentPrimaryCompletenessAssessments give up its whole set.
  return made ? std::optional(std::move(*made)) : std::nullopt;
}

PrimaryVisualizationCompleteness ViewerViewModel::completenessPresentation() {
  const VisualizationKind kind = *navigation_.activeVisualization;
  // A query that only highlights does not count as filtering the leaderboard.
  const bool filteredLeaderboard = kind == VisualizationKind::leaderboard && investigation_.investigationQuery->has_value() &&
                                   *investigation_.investigationMode != InvestigationFilterMode::highlightOnly;
  // What settlePrimary returns for this visualization, not the set just computed, decides what is
  // presented below.
  const std::optional<std::vector<CompletenessAssessment>> choice =
      completenessEvidence_.settlePrimary(std::string(rawValue(kind)), currentPrimaryCompletenessAssessments());
  // During a scan the state is partial whatever the assessments say; if there is a choice, its
  // assessments are still listed as detail.
  if (*scanState == ScanState::scanning) {
    PrimaryVisualizationCompleteness partial;
    partial.visualization = kind;
    partial.state = CompletenessState::partial;
    if (choice) {
      partial.assessments = PrimaryVisualizationCompleteness::make(kind, *choice, filteredLeaderboard).assessments;
    }
    return partial;
  }
  if (choice) {
    return PrimaryVisualizationCompleteness::make(kind, *choice, filteredLeaderboard);
  }
  // Reached when no scan is running and no set could be chosen, so the presentation explains
  // itself with a fixed text.
  PrimaryVisualizationCompleteness unavailable;
  unavailable.visualization = kind;
  unavailable.unavailableDetail = std::string(noCoherentCompletenessText);
  return unavailable;
}

// Cancels the previous walk first, so only the newest can deliver. With no snapshot the date is
// cleared; otherwise the old date stays until the new walk succeeds.
void ViewerViewModel::refreshEarliestPlausibleModificationDate() {
  if (earliestPlausibleModificationTask) {
    earliestPlausibleModificationTask->cancel();
    earliestPlausibleModificationTask.reset();
  }
  if (!snapshotRoot->has_value()) {
    scanEarliestPlausibleModificationDate = std::nullopt;
    return;
  }
  ViewerTask task;
  // Stored before the job is posted, so the reset in the finishing closure cannot come ahead of
  // it.
  earliestPlausibleModificationTask = task;
  // Published trees are immutable and shared, so the walk reads this copy without a lock.
  Executor& mainQueue = services_.mainQueue;
  Executor& background = services_.backgroundWork ? *services_.backgroundWork : ComputeExecutor::shared();
  // Version and root are captured together, which ties the date to the tree it was read from.
  background.post([&mainQueue, self = weakRef(), token = task.token(), version = *snapshotIndexVersion,
                   root = **snapshotRoot] {
    // A job cancelled while still waiting in the queue skips the walk altogether.
    if (token.stop_requested()) {
      return;
    }
    std::optional<Timestamp> earliest =
        earliestPlausibleModificationDate(root, [&token] { return token.stop_requested(); });
    // An interrupted walk has seen only part of the tree, so its date is dropped.
    if (token.stop_requested()) {
      return;
    }
    mainQueue.post([self, token, version, earliest] {
      auto model = self.lock();
      // A cancel or a new tree can still come between posting and running: a date from version 4
      // is ignored once the model holds version 5. The token test also keeps an old walk from
      // resetting the task of a newer one.
      if (token.stop_requested() || !model || *model->snapshotIndexVersion != version) {
        return;
      }
      model->earliestPlausibleModificationTask.reset();
      model->scanEarliestPlausibleModificationDate = earliest;
    });
  });
}

}  // namespace quorrel
