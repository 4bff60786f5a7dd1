/*
 * Maps a job's state, published version and coverage to a completeness state with its reason.
 */
#include "core/analysis/duplicates/jobs/DuplicateAnalysisCompleteness.h"

namespace quorrel {

DuplicateJobCompleteness DuplicateJobCompleteness::of(const std::optional<DuplicateAnalysisJobSnapshot>& job,
                                                      std::uint64_t viewerPublishedVersion) {
  using enum CompletenessState;
  // The version is compared before the state, so even a completed job for version 7 counts as not
  // run for a viewer at version 8.
  if (!job || job->publishedVersion != viewerPublishedVersion) {
    return {unavailable, {CompletenessReason::contentVerificationNotRun}};
  }
  switch (job->state) {
    case DuplicateAnalysisJobState::running:
      return {partial, {CompletenessReason::contentVerificationInProgress}};
    case DuplicateAnalysisJobState::completed:
      // Finishing is not enough: the result's coverage and the source scan's are judged together,
      // and a missing result is passed on as absent coverage.
      if (isDuplicateAnalysisComplete(job->result ? std::optional(job->result->coverage) : std::nullopt,
                                      job->sourceScanCoverage)) {
        return {complete, {}};
      }
      return {partial, {CompletenessReason::contentVerificationIncomplete}};
    case DuplicateAnalysisJobState::cancelled:
      return {partial, {CompletenessReason::contentVerificationIncomplete}};
    case DuplicateAnalysisJobState::failed:
      return {unavailable, {CompletenessReason::contentVerificationFailed}};
  }
  return {unavailable, {CompletenessReason::contentVerificationNotRun}};
}

}  // namespace quorrel
