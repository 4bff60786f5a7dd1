#include "Quorrel/viewermodel/ViewerViewModel.h"

namespace quorrel {

DuplicateJobCompleteness ViewerViewModel::duplicateCompletenessStatus(
    const std::optional<DuplicateAnalysisJobSnapshot>& job) const {
  // A job counts only for the tree this viewer shows now.
  return DuplicateJobCompleteness::of(job, *snapshotIndexVersion);
}

}  // namespace quorrel
