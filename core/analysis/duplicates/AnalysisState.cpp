/*
 * Adds up issues per code, without wrapping.
 */
#include "core/analysis/duplicates/AnalysisState.h"

#include <limits>

namespace quorrel {

void AnalysisState::addIssue(DuplicateAnalysisIssueCode code, std::int64_t count) {
  if (count < 1) {
    return;
  }
  // Reached only for real counts, because operator[] creates a missing entry at 0.
  std::int64_t& total = issueCounts[code];
  if (__builtin_add_overflow(total, count, &total)) {
    total = std::numeric_limits<std::int64_t>::max();
  }
}

}  // namespace quorrel
