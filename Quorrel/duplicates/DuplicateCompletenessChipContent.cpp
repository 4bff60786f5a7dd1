/*
 * Locks the link's viewer once and lets it assess the job; without a viewer the status stays
 * absent.
 */
#include "Quorrel/duplicates/DuplicateCompletenessChipContent.h"

namespace quorrel {

DuplicateCompletenessChipContent DuplicateCompletenessChipContent::of(
    const DuplicateAnalysisViewerLink& link, const std::optional<DuplicateAnalysisJobSnapshot>& job) {
  if (const auto viewer = link.viewer()) {
    return {viewer->duplicateCompletenessStatus(job)};
  }
  return {};
}

}  // namespace quorrel
