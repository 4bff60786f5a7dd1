#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/agesize/AgeSizeDensityScale.h"
#include "core/analysis/agesize/AgeSizeAnalysisResult.h"

namespace quorrel {

// A cell of the density grid: row = age bin, column = size bin, both indexes into the result.
struct AgeSizeDensityPosition {
  int row = 0;
  int column = 0;
  friend bool operator==(const AgeSizeDensityPosition&, const AgeSizeDensityPosition&) = default;
};

enum class AgeSizeArrowKey { left, right, up, down };

// What a cell shows; cheap enough to work out for the whole grid at each change of result or metric.
struct AgeSizeDensityCellAppearance {
  FileDistributionMeasure measure;  // a cell the result lacks holds nothing
  double value = 0;                 // in the metric
  double intensity = 0;
  bool enabled = false;  // it has files and its ages can be filtered
  std::string text;      // empty without files
};

struct AgeSizeDensityCellPresentation : AgeSizeDensityCellAppearance {
  std::string accessibilityLabel = {};
  std::string help = {};
  std::string hint = {};
};

// One bin of a distribution as a bar row. Its width is linear in the value while its colour
// follows the logarithmic intensity.
struct AnalysisDistributionRow {
  std::string id;
  std::string label;
  FileDistributionMeasure measure;
  bool canFilter = false;
  double value = 0;
  double widthFraction = 0;
  double intensity = 0;
  std::string figure = {};
  std::string accessibilityLabel = {};
  std::optional<FileAgeBinDefinition> age = {};  // what `apply` filters by
  std::optional<FileSizeBinDefinition> size = {};

  bool enabled() const { return canFilter && measure.fileCount != 0; }
};

struct AgeSizeOutlierRow {
  std::string path;
  std::string name;
  std::string value;
};

// Everything the Age & Size report shows of one result in one metric, worked out without Qt.
class AgeSizeAnalysisReport {
 public:
  static constexpr std::string_view applyHint = "Apply this bucket to every viewer surface";
  static constexpr std::string_view informationalHint = "Informational";
  static constexpr std::string_view futureCellHelp =
      "Future timestamps are reported as clock-skew evidence but cannot be isolated by the shared age filter.";

  AgeSizeAnalysisReport(std::shared_ptr<const AgeSizeAnalysisResult> result, AgeSizeMetric metric);

  const AgeSizeAnalysisResult& result() const { return *result_; }
  AgeSizeMetric metric() const { return metric_; }

  // Summary cards.
  std::string filesText() const;
  std::string allocatedText() const;
  std::string referenceText() const;

  int rowCount() const { return static_cast<int>(result_->ageBins.size()); }
  int columnCount() const { return static_cast<int>(result_->sizeBins.size()); }
  // The largest cell value in the metric over the whole grid; 0 without cells.
  double maximum() const { return maximum_; }
  AgeSizeDensityCellAppearance appearance(AgeSizeDensityPosition position) const;
  // The appearance with the cell's labels, help and hint.
  AgeSizeDensityCellPresentation cell(AgeSizeDensityPosition position) const;
  std::string rowLabel(int row) const;  // compact
  std::string columnLabel(int column, bool compact) const;
  // The cell that an arrow key moves focus to from `start`, skipping cells without files and
  // rows of future dates; none at the grid's edge, when the key is passed on.
  std::optional<AgeSizeDensityPosition> step(AgeSizeDensityPosition start, AgeSizeArrowKey key) const;

  std::string legendTitle() const;
  std::string legendAccessibilityLabel() const;
  std::string legendHelp() const;

  std::vector<AnalysisDistributionRow> ageRows() const;
  std::vector<AnalysisDistributionRow> sizeRows() const;
  std::vector<AgeSizeOutlierRow> largestFiles() const;
  std::vector<AgeSizeOutlierRow> oldestFiles() const;

  // "Excluded invalid values: …", only when the analysis excluded any.
  std::optional<std::string> invalidValuesLine() const;

 private:
  bool isNavigable(int row, int column) const;
  std::vector<AnalysisDistributionRow> scaled(std::vector<AnalysisDistributionRow> rows) const;

  std::shared_ptr<const AgeSizeAnalysisResult> result_;
  AgeSizeMetric metric_;
  double maximum_ = 0;
};

// The text inside a cell: a count ("999", "1.0K", "1.5M") or the compact byte text.
std::string ageSizeCellText(const FileDistributionMeasure& measure, AgeSizeMetric metric);

// What stands below the window's header.
enum class AgeSizeContentState { scanIncomplete, unavailable, report, analyzing };

AgeSizeContentState ageSizeContentState(bool scanComplete, bool hasError, bool hasDisplayedResult);

// The result for `zoomedPath`, or none when the result is another scope's.
const AgeSizeAnalysisResult* ageSizeDisplayedResult(const std::optional<AgeSizeAnalysisResult>& result,
                                                     const std::optional<std::string>& scopePath,
                                                     const std::string& zoomedPath);

}  // namespace quorrel
