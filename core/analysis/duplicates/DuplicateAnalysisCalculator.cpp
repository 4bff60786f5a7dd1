#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"

namespace quorrel {

std::expected<void, DuplicateAnalysisError> DuplicateAnalysisCalculator::rethrowIfCancelled(
    DuplicateFileReaderError failure, const std::function<bool()>& isCancelled) {
  if (failure == DuplicateFileReaderError::cancelled || (isCancelled && isCancelled())) {
    return std::unexpected(DuplicateAnalysisError::cancelled);
  }
  return {};
}

}  // namespace quorrel
