#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "Quorrel/agesize/AgeSizeAnalysisReport.h"

namespace quorrel {

// The age × size density grid, painted: compact size labels over the columns, compact age labels
// beside the rows, one 52 × 28 cell per bin pair coloured by its intensity. A click, Return or
// Space on an enabled cell presses it; the arrow keys move the focused cell over cells with
// files, and at the grid's edge pass the key on.
class AgeSizeDensityGridView final : public QWidget {
 public:
  static constexpr int labelWidth = 92;
  static constexpr int cellWidth = 52;
  static constexpr int cellHeight = 28;
  static constexpr int spacing = 3;
  static constexpr int headerHeight = 26;  // two lines of a column label
  static constexpr double cellTextPointSize = 9;

  using Press = std::function<void(AgeSizeDensityPosition position)>;

  explicit AgeSizeDensityGridView(Press press, QWidget* parent = nullptr);

  // The report shown; none draws nothing. A new report keeps the focused cell if it still has files.
  void setReport(std::shared_ptr<const AgeSizeAnalysisReport> report);
  const AgeSizeAnalysisReport* report() const { return report_.get(); }
  const std::optional<AgeSizeDensityPosition>& focusedPosition() const { return focused_; }
  QRect cellRect(AgeSizeDensityPosition position) const;
  std::optional<AgeSizeDensityPosition> positionAt(QPoint point) const;
  // Presses an enabled cell, as a click or Return does; a disabled one does nothing.
  void pressCell(AgeSizeDensityPosition position);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 public:
  // A column's label as drawn: one line or two, at a point size that fits its column.
  struct ColumnLabel {
    QString text;
    double pointSize = 0;
  };

 private:
  void paintCell(QPainter& painter, AgeSizeDensityPosition position);
  QFont columnLabelFont() const;
  void setFocusedPosition(AgeSizeDensityPosition position);

  // Each cell as drawn, row by row, worked out once per report.
  struct PaintedCell {
    AgeSizeDensityCellAppearance appearance;
    QColor fill;
    bool darkText = false;
    double textPointSize = cellTextPointSize;  // fitted to the cell
  };
  const PaintedCell& painted(AgeSizeDensityPosition position) const {
    return painted_[static_cast<std::size_t>(position.row * report_->columnCount() + position.column)];
  }

  Press press_;
  std::shared_ptr<const AgeSizeAnalysisReport> report_;
  std::vector<PaintedCell> painted_;
  std::vector<ColumnLabel> columnLabels_;  // each column's label as drawn, worked out once per report
  std::optional<AgeSizeDensityPosition> focused_;
};

// A cell's fill: the scale colour when it holds something in the metric, else a faint wash of
// the text colour.
QColor ageSizeScaleFill(AgeSizeMetric metric, double value, double intensity, const QPalette& palette);

}  // namespace quorrel
