/*
 * Passes a duplicate analysis job, or its absence, to secondaryCompletenessStatus and returns its
 * answer.
 */
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

SecondaryCompletenessStatus ViewerViewModel::duplicateCompletenessStatus(
    const std::optional<DuplicateAnalysisJobSnapshot>& job) {
  return secondaryCompletenessStatus(job);
}

}  // namespace quorrel
