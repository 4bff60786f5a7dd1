#pragma once

#include <expected>
#include <functional>

#include "core/analysis/duplicates/DuplicateAnalysisError.h"
#include "core/analysis/duplicates/DuplicateFileReaderError.h"

namespace quorrel {

// The verified-duplicates engine. It keeps no state between calls; a run's state is its own
// AnalysisState.
struct DuplicateAnalysisCalculator {
  // Decides what a reader failure means for the run: `cancelled` when the run was cancelled (the
  // check answers true now, or the reader itself noticed cancellation), so the run ends; nothing
  // otherwise, and the caller counts the failure as an issue.
  static std::expected<void, DuplicateAnalysisError> rethrowIfCancelled(DuplicateFileReaderError failure,
                                                                        const std::function<bool()>& isCancelled);
};

}  // namespace quorrel
