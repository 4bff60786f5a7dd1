/*
 * Finds one cell of the flat density matrix by its two bin indexes.
 */
#include "core/analysis/agesize/AgeSizeAnalysisResult.h"

namespace quorrel {

std::optional<FileDistributionMeasure> AgeSizeAnalysisResult::densityCell(std::int64_t ageBinIndex,
                                                                          std::int64_t sizeBinIndex) const {
  const auto rows = static_cast<std::int64_t>(ageBins.size());
  const auto columns = static_cast<std::int64_t>(sizeBins.size());
  if (ageBinIndex < 0 || ageBinIndex >= rows || sizeBinIndex < 0 || sizeBinIndex >= columns) {
    return std::nullopt;
  }
  // Age rows lie one after another: with 29 size bins, age bin 2 and size bin 3 give 2 × 29 + 3 =
  // 61.
  return densityCells[static_cast<std::size_t>(ageBinIndex * columns + sizeBinIndex)].measure;
}

}  // namespace quorrel
