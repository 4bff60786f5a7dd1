/*
 * Builds the two tables of bin definitions from the boundary arrays, and finds the bin of a single
 * age or size by binary search in those same arrays. An index from either search is therefore a
 * position in the matching table.
 */
#include "core/analysis/agesize/AgeSizeAnalysisBins.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorrel {

const std::array<FileAgeBinDefinition, AgeSizeAnalysisBins::ageBinCount>& AgeSizeAnalysisBins::ageBins() {
  static const auto bins = [] {
    std::array<FileAgeBinDefinition, ageBinCount> definitions{};
    definitions[0] = {"age_future", std::nullopt, 0, true};
    std::int64_t previous = 0;
    for (std::size_t k = 0; k < ageBoundaryCount; ++k) {
      const std::int64_t boundary = ageBoundaries[k];
      // Shifted by one because place 0 is the future bin: k = 0 fills place 1 with "age_0_86400".
      definitions[k + 1] = {fmt::format("age_{}_{}", previous, boundary), previous, boundary, false};
      previous = boundary;
    }
    definitions.back() = {fmt::format("age_gte_{}", previous), previous, std::nullopt, false};
    return definitions;
  }();
  return bins;
}

const std::array<FileSizeBinDefinition, AgeSizeAnalysisBins::sizeBinCount>& AgeSizeAnalysisBins::sizeBins() {
  static const auto bins = [] {
    std::array<FileSizeBinDefinition, sizeBinCount> definitions{};
    std::int64_t previous = 0;
    for (std::size_t k = 0; k < sizeBoundaryCount; ++k) {
      const std::int64_t boundary = sizeBoundaries[k];
      definitions[k] = {fmt::format("size_{}_{}", previous, boundary), previous, boundary};
      previous = boundary;
    }
    definitions.back() = {fmt::format("size_gte_{}", previous), previous, std::nullopt};
    return definitions;
  }();
  return bins;
}

std::size_t AgeSizeAnalysisBins::ageBinIndex(double ageSeconds) noexcept {
  if (ageSeconds < 0) {
    return 0;
  }
  const auto& boundaries = ageBoundaries;
  // upper_bound passes over a boundary equal to the age, which keeps lower bounds inclusive:
  // 86,399.5 seconds falls in bin 1, 86,400 in bin 2. NaN would pass every boundary and land in
  // the last bin, so callers must filter it out.
  const auto reached =
      std::upper_bound(boundaries.begin(), boundaries.end(), ageSeconds,
                       [](double age, std::int64_t boundary) { return age < static_cast<double>(boundary); });
  return 1 + static_cast<std::size_t>(reached - boundaries.begin());
}

std::size_t AgeSizeAnalysisBins::sizeBinIndex(std::int64_t bytes) noexcept {
  const auto& boundaries = sizeBoundaries;
  // 0 bytes gives bin 0, 1 byte bin 1 and 1,024 bytes bin 2. A negative size would also give 0, so
  // it has to be rejected beforehand.
  return static_cast<std::size_t>(std::upper_bound(boundaries.begin(), boundaries.end(), bytes) - boundaries.begin());
}

}  // namespace quorrel
