/*
 * Assembles the guide from the status, metric and question builders, passing one scan scope to the
 * metric labels, explanations and question list so that they agree.
 */
#include "Quorrel/storage/StorageAccountingGuideContent.h"

#include "Quorrel/storage/StorageAccountingStatusPresentation.h"

namespace quorrel {

StorageAccountingGuideContent StorageAccountingGuideContent::of(const std::optional<StorageAccountingResult>& result) {
  const StorageAccountingScanScope scope = result ? result->scanScope : StorageAccountingScanScope::unknown;
  StorageAccountingGuideContent content;
  if (result) {
    const StorageAccountingStatusPresentation status = StorageAccountingStatusPresentation::of(*result);
    content.thisResult = ThisResult{status.title, status.summary};
  }
  // This list fixes the order of the metrics, and each gets an entry even when no result exists.
  for (const StorageMetricKind kind :
       {StorageMetricKind::volumeCapacity, StorageMetricKind::scannedAllocated, StorageMetricKind::basicFree,
        StorageMetricKind::estimatedPurgeable, StorageMetricKind::opportunisticAvailable, StorageMetricKind::residual}) {
    content.metrics.push_back(
        {kind, std::string(storageMetricLabel(kind, scope)), StorageMetricExplanation::of(kind, scope)});
  }
  // An unknown scope counts as not whole volume, so a guide opened without a result also includes
  // the folder question.
  content.questions = StorageAccountingQuestion::guideList(scope == StorageAccountingScanScope::wholeVolume);
  return content;
}

}  // namespace quorrel
