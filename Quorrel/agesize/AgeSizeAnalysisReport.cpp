/*
 * Turns an age-and-size analysis into the text, colours and bar lengths a view shows. The free
 * functions choose the page's state, check that a stored result belongs to the zoomed path, and
 * word a grid cell. The report object holds the shared result and one metric, and its constructor
 * finds the largest cell, against which grid colours are then measured. Grid cells go through
 * `appearance`, which `cell` extends with spoken and help text, while both histograms pass through
 * `scaled`, which uses a maximum of their own.
 */
#include "Quorrel/agesize/AgeSizeAnalysisReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Quorrel/agesize/AgeSizeBucketLabels.h"
#include "platform/text/LocalizedDateTime.h"
#include "platform/text/LocalizedInteger.h"
#include "platform/text/CountedNoun.h"

namespace quorrel {
namespace {

std::string ageSizeScaledCount(double value, const char* format) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string ageSizeFigure(const FileDistributionMeasure& measure, AgeSizeMetric metric) {
  return metric == AgeSizeMetric::fileCount ? localizedInteger(measure.fileCount)
                                            : ageSizeByteText(measure.allocatedBytes);
}

std::string ageSizeMeasureSentence(const FileDistributionMeasure& measure) {
  return countedNoun(measure.fileCount, "file", "files") + ", " + ageSizeByteText(measure.allocatedBytes);
}

Timestamp ageSizeTimestamp(double unixSeconds) {
  using namespace std::chrono;
  // Goes through a floating-point duration so that fractions of a second are kept.
  return Timestamp(duration_cast<nanoseconds>(duration<double>(unixSeconds)));
}

}  // namespace

// Short text that fits a grid cell. The file count decides whether the cell is blank, even when
// bytes are shown, so files that occupy no space still get a figure. For counts, 999 stays "999",
// 12,340 becomes "12.3K" and 2,300,000 becomes "2.3M".
std::string ageSizeCellText(const FileDistributionMeasure& measure, AgeSizeMetric metric) {
  if (measure.fileCount < 1) {
    return {};
  }
  if (metric == AgeSizeMetric::allocatedBytes) {
    return ageSizeCompactByteText(measure.allocatedBytes);
  }
  const auto count = static_cast<double>(measure.fileCount);
  if (measure.fileCount < 1'000) {
    return localizedInteger(measure.fileCount);
  }
  if (measure.fileCount < 1'000'000) {
    return ageSizeScaledCount(count / 1'000, "%.1fK");
  }
  return ageSizeScaledCount(count / 1'000'000, "%.1fM");
}

// The order of the tests sets the priority: an incomplete scan hides an error, and an error hides
// a result that is still held. "Analyzing" is what remains when nothing has failed and nothing can
// be shown yet.
AgeSizeContentState ageSizeContentState(bool scanComplete, bool hasError, bool hasDisplayedResult) {
  if (!scanComplete) {
    return AgeSizeContentState::scanIncomplete;
  }
  if (hasError) {
    return AgeSizeContentState::unavailable;
  }
  return hasDisplayedResult ? AgeSizeContentState::report : AgeSizeContentState::analyzing;
}

// Null unless the result was made for exactly the path now zoomed to, so figures of another folder
// are not shown. The pointer leads into `result` itself and must not outlive it or be kept across
// a reassignment.
const AgeSizeAnalysisResult* ageSizeDisplayedResult(const std::optional<AgeSizeAnalysisResult>& result,
                                                     const std::optional<std::string>& scopePath,
                                                     const std::string& zoomedPath) {
  return result && scopePath && *scopePath == zoomedPath ? &*result : nullptr;
}

// `result` must not be null, as it is read right here. The maximum covers all density cells, rows
// with future dates included, and depends on the metric.
AgeSizeAnalysisReport::AgeSizeAnalysisReport(std::shared_ptr<const AgeSizeAnalysisResult> result, AgeSizeMetric metric)
    : result_(std::move(result)), metric_(metric) {
  for (const FileAgeSizeDensityCell& cell : result_->densityCells) {
    maximum_ = std::max(maximum_, ageSizeMetricValue(cell.measure, metric_));
  }
}

std::string AgeSizeAnalysisReport::filesText() const { return localizedInteger(result_->analyzedFileCount); }

std::string AgeSizeAnalysisReport::allocatedText() const { return ageSizeByteText(result_->total.allocatedBytes); }

std::string AgeSizeAnalysisReport::referenceText() const {
  return localizedAbbreviatedDateTime(result_->referenceDate);
}

AgeSizeDensityCellAppearance AgeSizeAnalysisReport::appearance(AgeSizeDensityPosition position) const {
  AgeSizeDensityCellAppearance cell;
  // A position without a density cell counts as zero files and zero bytes, so it is drawn as an
  // empty cell. The row must still exist, since `at` throws below.
  cell.measure = result_->densityCell(position.row, position.column).value_or(FileDistributionMeasure{});
  cell.value = ageSizeMetricValue(cell.measure, metric_);
  cell.intensity = densityIntensity(cell.value, maximum_);
  const FileAgeBinDefinition& age = result_->ageBins.at(static_cast<std::size_t>(position.row)).definition;
  // Files with future dates keep their colour and text but cannot be chosen. `isNavigable` applies
  // the same rule, and the two must change together or the arrow keys would reach disabled cells.
  cell.enabled = !age.containsFutureDates && cell.measure.fileCount >= 1;
  cell.text = ageSizeCellText(cell.measure, metric_);
  return cell;
}

AgeSizeDensityCellPresentation AgeSizeAnalysisReport::cell(AgeSizeDensityPosition position) const {
  AgeSizeDensityCellPresentation cell{appearance(position)};
  const FileAgeBinDefinition& age = result_->ageBins.at(static_cast<std::size_t>(position.row)).definition;
  // Uses the long labels and states both count and size whatever the metric, since a listener
  // cannot see the colour.
  cell.accessibilityLabel = ageBinLabel(age, false) + ", " + columnLabel(position.column, false) + ": " +
                            ageSizeMeasureSentence(cell.measure);
  // A future-dates row explains itself in the help text instead of repeating the figures; the
  // accessibility label still gives them.
  cell.help = age.containsFutureDates ? std::string(futureCellHelp) : cell.accessibilityLabel;
  cell.hint = std::string(cell.enabled ? applyHint : informationalHint);
  return cell;
}

std::string AgeSizeAnalysisReport::rowLabel(int row) const {
  return ageBinLabel(result_->ageBins.at(static_cast<std::size_t>(row)).definition, true);
}

std::string AgeSizeAnalysisReport::columnLabel(int column, bool compact) const {
  return sizeBinLabel(result_->sizeBins.at(static_cast<std::size_t>(column)).definition, compact);
}

bool AgeSizeAnalysisReport::isNavigable(int row, int column) const {
  if (result_->ageBins.at(static_cast<std::size_t>(row)).definition.containsFutureDates) {
    return false;
  }
  const std::optional<FileDistributionMeasure> measure = result_->densityCell(row, column);
  return measure && measure->fileCount >= 1;
}

// Finds the next cell worth landing on in a straight line, skipping empty ones. From row 2, column
// 1, a right arrow with column 2 empty and column 3 filled gives row 2, column 3. It does not wrap
// round: running off the grid gives none. The start itself is not tested, so it may be an empty
// cell.
std::optional<AgeSizeDensityPosition> AgeSizeAnalysisReport::step(AgeSizeDensityPosition start,
                                                                  AgeSizeArrowKey key) const {
  // Row numbers grow downwards. One arrow moves one coordinate by one, so the loop below must end
  // at a cell or at an edge.
  const int rowStep = key == AgeSizeArrowKey::up ? -1 : key == AgeSizeArrowKey::down ? 1 : 0;
  const int columnStep = key == AgeSizeArrowKey::left ? -1 : key == AgeSizeArrowKey::right ? 1 : 0;
  AgeSizeDensityPosition candidate = start;
  while (true) {
    candidate.row += rowStep;
    candidate.column += columnStep;
    if (candidate.row < 0 || candidate.row >= rowCount() || candidate.column < 0 || candidate.column >= columnCount()) {
      return std::nullopt;
    }
    if (isNavigable(candidate.row, candidate.column)) {
      return candidate;
    }
  }
}

std::string AgeSizeAnalysisReport::legendTitle() const {
  return "Cell color: " + std::string(ageSizeMetricTitle(metric_));
}

std::string AgeSizeAnalysisReport::legendAccessibilityLabel() const {
  return "Cell color scale for " + std::string(ageSizeMetricTitle(metric_)) + ", less to more";
}

std::string AgeSizeAnalysisReport::legendHelp() const {
  std::string title(ageSizeMetricTitle(metric_));
  // The parameter is `unsigned char` because `std::tolower` is undefined for negative values other
  // than EOF, which a plain `char` can hold.
  std::ranges::transform(title, title.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "Cell Color — brighter and warmer colors identify cells with more " + title;
}

// Fills in what depends on the metric. It takes two passes because no bar can be sized before the
// largest value is known: values 50 and 200 give widths 0.25 and 1.
std::vector<AnalysisDistributionRow> AgeSizeAnalysisReport::scaled(std::vector<AnalysisDistributionRow> rows) const {
  double maximum = 0;
  for (AnalysisDistributionRow& row : rows) {
    row.value = ageSizeMetricValue(row.measure, metric_);
    maximum = std::max(maximum, row.value);
  }
  for (AnalysisDistributionRow& row : rows) {
    // When all rows are zero this avoids dividing zero by zero and leaves the bars empty.
    row.widthFraction = maximum > 0 ? row.value / maximum : 0;
    row.intensity = densityIntensity(row.value, maximum);
    row.figure = ageSizeFigure(row.measure, metric_);
    row.accessibilityLabel = row.label + ", " + ageSizeMeasureSentence(row.measure);
  }
  return rows;
}

std::vector<AnalysisDistributionRow> AgeSizeAnalysisReport::ageRows() const {
  std::vector<AnalysisDistributionRow> rows;
  for (const FileAgeHistogramBin& bin : result_->ageBins) {
    rows.push_back({.id = bin.definition.id,
                    .label = ageBinLabel(bin.definition, false),
                    .measure = bin.measure,
                    .canFilter = !bin.definition.containsFutureDates,
                    .age = bin.definition});
  }
  return scaled(std::move(rows));
}

std::vector<AnalysisDistributionRow> AgeSizeAnalysisReport::sizeRows() const {
  std::vector<AnalysisDistributionRow> rows;
  for (const FileSizeHistogramBin& bin : result_->sizeBins) {
    rows.push_back({.id = bin.definition.id,
                    .label = sizeBinLabel(bin.definition, false),
                    .measure = bin.measure,
                    .canFilter = true,
                    .size = bin.definition});
  }
  return scaled(std::move(rows));
}

// Keeps the order of the result; nothing is sorted or cut here.
std::vector<AgeSizeOutlierRow> AgeSizeAnalysisReport::largestFiles() const {
  std::vector<AgeSizeOutlierRow> rows;
  for (const InvestigationMatch& match : result_->largestFiles) {
    rows.push_back({match.path, match.name, ageSizeByteText(match.sizeBytes)});
  }
  return rows;
}

std::vector<AgeSizeOutlierRow> AgeSizeAnalysisReport::oldestFiles() const {
  std::vector<AgeSizeOutlierRow> rows;
  for (const InvestigationMatch& match : result_->oldestFiles) {
    rows.push_back({match.path, match.name, localizedAbbreviatedDate(ageSizeTimestamp(match.modifiedAtUnixSeconds))});
  }
  return rows;
}

std::optional<std::string> AgeSizeAnalysisReport::invalidValuesLine() const {
  // One positive count is enough to show the line, and both are then named, so it can read "0
  // sizes and 3 modification dates".
  if (result_->invalidAllocatedSizeFileCount <= 0 && result_->invalidModificationDateFileCount <= 0) {
    return std::nullopt;
  }
  return "Excluded invalid values: " + std::to_string(result_->invalidAllocatedSizeFileCount) + " sizes and " +
         std::to_string(result_->invalidModificationDateFileCount) + " modification dates.";
}

}  // namespace quorrel
