#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/analysis/duplicates/jobs/DuplicateAnalysisJobSnapshot.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisCoverage.h"
#include "core/coverage/CompletenessReason.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/ScanCoverageSnapshot.h"

namespace quorrel {

// A duplicates result is complete only when the engine examined everything it was asked to and
// the scan it worked from was itself complete: whole, readable, and excluding nothing, described
// or not.
bool isDuplicateAnalysisComplete(const std::optional<DuplicateAnalysisCoverage>& coverage,
                                 const std::optional<ScanCoverageSnapshot>& scanCoverage);

// How complete a job's content verification is for a viewer showing one published version.
struct DuplicateJobCompleteness {
  CompletenessState state = CompletenessState::unavailable;
  std::vector<CompletenessReason> reasons;  // empty exactly when complete

  // No job, or one of another version than the viewer's, has not verified what the viewer shows.
  static DuplicateJobCompleteness of(const std::optional<DuplicateAnalysisJobSnapshot>& job,
                                     std::uint64_t viewerPublishedVersion);

  friend bool operator==(const DuplicateJobCompleteness&, const DuplicateJobCompleteness&) = default;
};

}  // namespace quorrel
