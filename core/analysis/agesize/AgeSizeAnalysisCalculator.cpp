#include "core/analysis/agesize/AgeSizeAnalysisCalculator.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/query/InvestigationMatchAccumulator.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"

namespace quorrel {
namespace {

using Bins = AgeSizeAnalysisBins;

// The running state of one analysis.
struct Tally {
  AgeSizeAnalysisResult result;
  std::vector<FileDistributionMeasure> ageMeasures = std::vector<FileDistributionMeasure>(Bins::ageBinCount);
  std::vector<FileDistributionMeasure> sizeMeasures = std::vector<FileDistributionMeasure>(Bins::sizeBinCount);
  std::vector<FileDistributionMeasure> cells =
      std::vector<FileDistributionMeasure>(Bins::ageBinCount * Bins::sizeBinCount);
  std::optional<InvestigationMatchAccumulator> largest;
  std::optional<InvestigationMatchAccumulator> oldest;

  // Counts one file of the walk. Its name and path are read only for an outlier list that may
  // keep it.
  void countFile(const IndexNode& node, IndexSubtreeWalk& walk, double referenceSeconds) {
    InvestigationMatchView file = InvestigationQueryEvaluator::measuredView(node);
    if (file.sizeBytes < 0) {
      result.invalidAllocatedSizeFileCount += 1;
      return;
    }
    result.analyzedFileCount += 1;
    const std::size_t sizeBin = Bins::sizeBinIndex(file.sizeBytes);
    sizeMeasures[sizeBin].add(file.sizeBytes);
    result.total.add(file.sizeBytes);
    const bool dated = std::isfinite(file.modifiedAtUnixSeconds) && std::isfinite(referenceSeconds);
    const bool offerLargest = largest && !largest->dropsByFirstKey(file);
    const bool offerOldest = dated && oldest && !oldest->dropsByFirstKey(file);
    if (offerLargest || offerOldest) {
      InvestigationQueryEvaluator::addName(file, node);
      file.path = walk.path();
      if (offerLargest) {
        largest->insert(file);
      }
      if (offerOldest) {
        oldest->insert(file);
      }
    }
    if (!dated) {
      result.invalidModificationDateFileCount += 1;
      return;
    }
    result.ageAnalyzedFileCount += 1;
    const std::size_t ageBin = Bins::ageBinIndex(referenceSeconds - file.modifiedAtUnixSeconds);
    ageMeasures[ageBin].add(file.sizeBytes);
    cells[ageBin * Bins::sizeBinCount + sizeBin].add(file.sizeBytes);
  }

  AgeSizeAnalysisResult finish() && {
    for (std::size_t bin = 0; bin < Bins::ageBinCount; ++bin) {
      result.ageBins.push_back({Bins::ageBins()[bin], ageMeasures[bin]});
    }
    for (std::size_t bin = 0; bin < Bins::sizeBinCount; ++bin) {
      result.sizeBins.push_back({Bins::sizeBins()[bin], sizeMeasures[bin]});
    }
    result.densityCells.reserve(cells.size());
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
      result.densityCells.push_back({cell / Bins::sizeBinCount, cell % Bins::sizeBinCount, cells[cell]});
    }
    if (largest) {
      result.largestFiles = std::move(*largest).sortedMatches();
      result.oldestFiles = std::move(*oldest).sortedMatches();
    }
    return std::move(result);
  }
};

}  // namespace

std::string ageSizeAnalysisErrorMessage(AgeSizeAnalysisError error) {
  switch (error) {
    case AgeSizeAnalysisError::invalidOutlierLimit:
      return "The number of outliers to list must be between 0 and 1000.";
    case AgeSizeAnalysisError::invalidCancellationCheckInterval:
      return "The cancellation check interval must be at least 1.";
    case AgeSizeAnalysisError::cancelled:
      return "The age and size analysis was cancelled.";
  }
  return {};
}

std::expected<AgeSizeAnalysisResult, AgeSizeAnalysisError> AgeSizeAnalysisCalculator::analyze(
    const IndexNode& root, std::string_view path, Timestamp referenceDate,
    const AgeSizeAnalysisConfiguration& configuration, const std::function<bool()>& isCancelled) {
  if (configuration.outlierLimit < 0 ||
      configuration.outlierLimit > AgeSizeAnalysisConfiguration::maximumOutlierLimit) {
    return std::unexpected(AgeSizeAnalysisError::invalidOutlierLimit);
  }
  if (configuration.cancellationCheckInterval < 1) {
    return std::unexpected(AgeSizeAnalysisError::invalidCancellationCheckInterval);
  }
  if (isCancelled()) {
    return std::unexpected(AgeSizeAnalysisError::cancelled);
  }
  Tally tally;
  tally.result.referenceDate = referenceDate;
  if (configuration.outlierLimit > 0) {
    tally.largest.emplace(configuration.outlierLimit,
                          std::vector<InvestigationSortDescriptor>{
                              {InvestigationSortField::sizeBytes, InvestigationSortDirection::descending}});
    tally.oldest.emplace(configuration.outlierLimit,
                         std::vector<InvestigationSortDescriptor>{
                             {InvestigationSortField::modifiedAt, InvestigationSortDirection::ascending}});
  }
  const double referenceSeconds = InvestigationQueryEvaluator::unixSeconds(referenceDate);
  std::int64_t untilCheck = configuration.cancellationCheckInterval;  // asked after every interval-th node
  IndexSubtreeWalk walk(root, path);
  while (const IndexNode* node = walk.next()) {
    tally.result.visitedNodeCount += 1;
    if (--untilCheck == 0) {
      untilCheck = configuration.cancellationCheckInterval;
      if (isCancelled()) {
        return std::unexpected(AgeSizeAnalysisError::cancelled);
      }
    }
    if (node->kind() == NodeKind::file) {
      tally.countFile(*node, walk, referenceSeconds);
    }
  }
  return std::move(tally).finish();
}

}  // namespace quorrel
