#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "Quorrel/agesize/AgeSizeAnalysisReport.h"

namespace quorrel {

// One distribution as painted bar rows: the bin's label, a bar as long as its share of the
// largest row and coloured by its intensity, and its figure. A click on an enabled row applies it.
class AgeSizeDistributionView final : public QWidget {
 public:
  static constexpr int rowHeight = 16;
  static constexpr int rowSpacing = 6;
  static constexpr int labelWidth = 112;
  static constexpr int figureWidth = 86;
  static constexpr int partSpacing = 8;
  static constexpr int barHeight = 12;

  using Apply = std::function<void(const AnalysisDistributionRow& row)>;

  AgeSizeDistributionView(Apply apply, QWidget* parent = nullptr);

  void setRows(std::vector<AnalysisDistributionRow> rows, AgeSizeMetric metric);
  const std::vector<AnalysisDistributionRow>& rows() const { return rows_; }
  // The bar of a row as drawn: from the bar area's leading edge, its width by the row's share.
  QRect barRect(int row) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int rowAt(QPoint point) const;
  QRect rowRect(int row) const;

  Apply apply_;
  std::vector<AnalysisDistributionRow> rows_;
  AgeSizeMetric metric_ = AgeSizeMetric::allocatedBytes;
};

}  // namespace quorrel
