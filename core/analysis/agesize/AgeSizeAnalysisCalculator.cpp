/*
 * Computes the age and size histograms, their combined density grid and the optional outlier lists
 * in a single walk of a subtree. analyze() checks its configuration, then passes each node of the
 * walk to a Tally, which sorts files into flat arrays of measures. finish() joins those arrays
 * with the bin definitions once the walk is complete. A cancelled walk returns an error and no
 * partial result.
 */
#include "core/analysis/agesize/AgeSizeAnalysisCalculator.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/agesize/AgeSizeOutliers.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"

namespace quorrel {
namespace {

using Bins = AgeSizeAnalysisBins;

// The running state of one analysis.
struct Tally {
  AgeSizeAnalysisResult result;
  std::vector<FileDistributionMeasure> ageMeasures = std::vector<FileDistributionMeasure>(Bins::ageBinCount);
  std::vector<FileDistributionMeasure> sizeMeasures = std::vector<FileDistributionMeasure>(Bins::sizeBinCount);
  // One row of size bins per age bin, stored flat: age bin 2 with size bin 3 is cell 2 × 29 + 3 =
  // 61.
  std::vector<FileDistributionMeasure> cells =
      std::vector<FileDistributionMeasure>(Bins::ageBinCount * Bins::sizeBinCount);
  std::optional<AgeSizeOutliers> outliers;

  void countNode(IndexNodeView node, IndexSubtreeWalk& walk, double referenceSeconds) {
    if (node.kind() == NodeKind::file) {
      countFile(node, walk, referenceSeconds);
    } else if (node.kind() == NodeKind::directory && outliers) {
      outliers->enterDirectory(walk);
    }
  }

  void countFile(IndexNodeView node, IndexSubtreeWalk& walk, double referenceSeconds) {
    const InvestigationMatchView file = InvestigationQueryEvaluator::measuredView(node);
    // A file with a negative size is counted as invalid and left out of every measure, the
    // outliers included, before it can reach the bin search.
    if (file.sizeBytes < 0) {
      result.invalidAllocatedSizeFileCount += 1;
      return;
    }
    result.analyzedFileCount += 1;
    const std::size_t sizeBin = Bins::sizeBinIndex(file.sizeBytes);
    sizeMeasures[sizeBin].add(file.sizeBytes);
    result.total.add(file.sizeBytes);
    // Both dates must be finite for an age to exist. Without one, the file still counts in the
    // size bins and the total, so these may exceed the sums over ages and cells.
    const bool dated = std::isfinite(file.modifiedAtUnixSeconds) && std::isfinite(referenceSeconds);
    if (outliers) {
      // Undated files are offered too, with the flag telling them apart, so this has to come
      // before the return below.
      outliers->offerFile(node, file, dated, walk);
    }
    if (!dated) {
      result.invalidModificationDateFileCount += 1;
      return;
    }
    result.ageAnalyzedFileCount += 1;
    // A file modified after the reference date gets a negative age, which selects bin 0.
    const std::size_t ageBin = Bins::ageBinIndex(referenceSeconds - file.modifiedAtUnixSeconds);
    ageMeasures[ageBin].add(file.sizeBytes);
    cells[ageBin * Bins::sizeBinCount + sizeBin].add(file.sizeBytes);
  }

  // Callable only on an expiring Tally, because it moves the result out. Empty bins and cells are
  // listed as well, so the output has a fixed shape.
  AgeSizeAnalysisResult finish() && {
    for (std::size_t bin = 0; bin < Bins::ageBinCount; ++bin) {
      result.ageBins.push_back({Bins::ageBins()[bin], ageMeasures[bin]});
    }
    for (std::size_t bin = 0; bin < Bins::sizeBinCount; ++bin) {
      result.sizeBins.push_back({Bins::sizeBins()[bin], sizeMeasures[bin]});
    }
    result.densityCells.reserve(cells.size());
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
      // Undoes the flat index: cell 61 becomes age bin 61 / 29 = 2 and size bin 61 % 29 = 3.
      result.densityCells.push_back({cell / Bins::sizeBinCount, cell % Bins::sizeBinCount, cells[cell]});
    }
    if (outliers) {
      result.largestFiles = std::move(*outliers).largestFiles();
      result.oldestFiles = std::move(*outliers).oldestFiles();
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
    // analyze() below does not return this one, as it is given the root node directly.
    case AgeSizeAnalysisError::scopeNotFound:
      return "The folder to analyse is no longer in the scan.";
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
  // The function must not be empty, since it is called here even for a tiny tree. Configuration
  // errors take precedence over cancellation.
  if (isCancelled()) {
    return std::unexpected(AgeSizeAnalysisError::cancelled);
  }
  Tally tally;
  tally.result.referenceDate = referenceDate;
  // With a limit of 0 the optional stays empty, the tally skips all outlier work and both lists
  // remain empty.
  if (configuration.outlierLimit > 0) {
    tally.outliers.emplace(configuration.outlierLimit);
  }
  const double referenceSeconds = InvestigationQueryEvaluator::unixSeconds(referenceDate);
  std::int64_t untilCheck = configuration.cancellationCheckInterval;  // asked after every interval-th node
  IndexSubtreeWalk walk(root, path);
  while (const std::optional<IndexNodeView> node = walk.next()) {
    tally.result.visitedNodeCount += 1;
    // Counting down avoids a division per node. With an interval of 3, the question comes at nodes
    // 3, 6 and 9, folders included, before that node is tallied.
    if (--untilCheck == 0) {
      untilCheck = configuration.cancellationCheckInterval;
      if (isCancelled()) {
        return std::unexpected(AgeSizeAnalysisError::cancelled);
      }
    }
    tally.countNode(*node, walk, referenceSeconds);
  }
  return std::move(tally).finish();
}

}  // namespace quorrel
