/*
 * Builds age and size results for tests: one function lays out the bins and an empty grid, the
 * other fills a single cell of it.
 */
#pragma once

#include <memory>

#include "core/analysis/agesize/AgeSizeAnalysisBins.h"
#include "core/analysis/agesize/AgeSizeAnalysisResult.h"

namespace quorrel::testing {

// A result over the engine's real bins with every cell empty; tests fill the cells they need.
inline AgeSizeAnalysisResult emptyAgeSizeResult() {
  AgeSizeAnalysisResult result;
  for (const FileAgeBinDefinition& bin : AgeSizeAnalysisBins::ageBins()) {
    result.ageBins.push_back({bin, {}});
  }
  for (const FileSizeBinDefinition& bin : AgeSizeAnalysisBins::sizeBins()) {
    result.sizeBins.push_back({bin, {}});
  }
  // Cells are stored row by row, the order setAgeSizeCell relies on for its index.
  for (std::size_t row = 0; row < result.ageBins.size(); ++row) {
    for (std::size_t column = 0; column < result.sizeBins.size(); ++column) {
      result.densityCells.push_back({row, column, {}});
    }
  }
  return result;
}

// Row and column must lie inside the grid. Only the cell changes: bin measures and totals keep
// their values, so tests of those set them separately.
inline void setAgeSizeCell(AgeSizeAnalysisResult& result, std::size_t row, std::size_t column,
                           std::int64_t files, std::int64_t bytes) {
  result.densityCells[row * result.sizeBins.size() + column].measure = {files, bytes, false};
}

}  // namespace quorrel::testing
