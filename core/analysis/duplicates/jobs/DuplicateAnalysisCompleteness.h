#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/analysis/duplicates/jobs/DuplicateAnalysisJobSnapshot.h"
#include "core/analysis/duplicates/records/IsDuplicateAnalysisComplete.h"
#include "core/coverage/CompletenessReason.h"
#include "core/coverage/CompletenessState.h"

namespace quorrel {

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
