#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/analysis/agesize/AgeSizeAnalysisBins.h"
#include "core/analysis/agesize/FileDistributionMeasure.h"
#include "core/analysis/query/records/InvestigationMatch.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

struct FileAgeHistogramBin {
  FileAgeBinDefinition definition;
  FileDistributionMeasure measure;
  friend bool operator==(const FileAgeHistogramBin&, const FileAgeHistogramBin&) = default;
};

struct FileSizeHistogramBin {
  FileSizeBinDefinition definition;
  FileDistributionMeasure measure;
  friend bool operator==(const FileSizeHistogramBin&, const FileSizeHistogramBin&) = default;
};

// One cell of the age × size matrix: the files of one age bin and one size bin.
struct FileAgeSizeDensityCell {
  std::size_t ageBinIndex = 0;
  std::size_t sizeBinIndex = 0;
  FileDistributionMeasure measure;
  friend bool operator==(const FileAgeSizeDensityCell&, const FileAgeSizeDensityCell&) = default;
};

// How the allocated space of a subtree's files spreads over their age (since last modification,
// against `referenceDate`) and their size, and which files stand out. Directories and symbolic
// links are visited but not analysed; files that cannot be placed are counted, never dropped
// silently: a negative size (damaged data) is not analysed at all, a date that gives no age is
// left out of the age bins, the density matrix and the oldest files only.
struct AgeSizeAnalysisResult {
  Timestamp referenceDate;
  std::int64_t visitedNodeCount = 0;                  // every node, the start included
  std::int64_t analyzedFileCount = 0;                 // files with a size that is not negative
  std::int64_t ageAnalyzedFileCount = 0;              // of those, files placed in an age bin
  std::int64_t invalidAllocatedSizeFileCount = 0;     // files with a negative size
  std::int64_t invalidModificationDateFileCount = 0;  // analysed files without an age
  FileDistributionMeasure total;                      // every analysed file
  std::vector<FileAgeHistogramBin> ageBins;           // 19, in bin order
  std::vector<FileSizeHistogramBin> sizeBins;         // 29, in bin order
  std::vector<FileAgeSizeDensityCell> densityCells;   // 19 × 29, age bin outer, size bin inner
  std::vector<InvestigationMatch> largestFiles;       // largest first, then by path
  std::vector<InvestigationMatch> oldestFiles;        // oldest first, then by path

  // The measure of one cell, or nothing when either index lies outside its bins.
  std::optional<FileDistributionMeasure> densityCell(std::int64_t ageBinIndex, std::int64_t sizeBinIndex) const;

  friend bool operator==(const AgeSizeAnalysisResult&, const AgeSizeAnalysisResult&) = default;
};

}  // namespace quorrel
