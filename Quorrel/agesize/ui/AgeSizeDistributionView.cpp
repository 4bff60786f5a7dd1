/*
 * Draws a column of labelled bars and turns a left click on an enabled one into a call of the
 * handler given at construction. setRows replaces the rows and the metric, and the size hints,
 * painting, hit testing and tooltips all read that one stored set. Painting and rowAt both place
 * rows through rowRect, so a click lands on the row that is drawn under the pointer.
 */
#include "Quorrel/agesize/ui/AgeSizeDistributionView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "Quorrel/agesize/ui/AgeSizeDensityGridView.h"

namespace quorrel {

AgeSizeDistributionView::AgeSizeDistributionView(Apply apply, QWidget* parent)
    : QWidget(parent), apply_(std::move(apply)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Without tracking, move events arrive only while a button is held, and the cursor shape set in
  // event() would not follow a hovering pointer.
  setMouseTracking(true);
}

void AgeSizeDistributionView::setRows(std::vector<AnalysisDistributionRow> rows, AgeSizeMetric metric) {
  rows_ = std::move(rows);
  metric_ = metric;
  // The height hint depends on the row count; update() alone would repaint at the old height.
  updateGeometry();
  update();
}

QSize AgeSizeDistributionView::sizeHint() const {
  const int count = static_cast<int>(rows_.size());
  // Three rows need 3 * 16 + 2 * 6 = 60 pixels. The max keeps an empty list at 0 instead of -6.
  return {labelWidth + figureWidth + 2 * partSpacing + 160, count * rowHeight + std::max(0, count - 1) * rowSpacing};
}

QSize AgeSizeDistributionView::minimumSizeHint() const {
  return {labelWidth + figureWidth + 2 * partSpacing + 40, sizeHint().height()};
}

QRect AgeSizeDistributionView::rowRect(int row) const { return {0, row * (rowHeight + rowSpacing), width(), rowHeight}; }

QRect AgeSizeDistributionView::barRect(int row) const {
  const QRect line = rowRect(row);
  const int left = labelWidth + partSpacing;
  const int available = std::max(0, width() - left - partSpacing - figureWidth);
  // At width 400 the bar area is 400 - 120 - 8 - 86 = 186 pixels, so a share of 0.5 gives a bar of
  // 93. at() throws for a row out of range.
  const auto length = static_cast<int>(rows_.at(static_cast<std::size_t>(row)).widthFraction * available);
  return {left, line.top() + (rowHeight - barHeight) / 2, length, barHeight};
}

// The spacing belongs to no row: y 0 to 15 is row 0, 16 to 21 gives -1, and row 1 starts at 22.
int AgeSizeDistributionView::rowAt(QPoint point) const {
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    if (rowRect(row).contains(point)) {
      return row;
    }
  }
  return -1;
}

void AgeSizeDistributionView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont caption = font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  painter.setFont(caption);
  const int left = labelWidth + partSpacing;
  const int available = std::max(0, width() - left - partSpacing - figureWidth);
  for (int index = 0; index < static_cast<int>(rows_.size()); ++index) {
    const AnalysisDistributionRow& row = rows_[static_cast<std::size_t>(index)];
    const QRect line = rowRect(index);
    QColor text = palette().color(row.enabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    painter.setPen(text);
    painter.drawText(QRect(0, line.top(), labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(QString::fromStdString(row.label), Qt::ElideRight, labelWidth));
    QPainterPath track;
    track.addRoundedRect(QRectF(left, line.top() + (rowHeight - barHeight) / 2.0, available, barHeight), 3, 3);
    // A row without a value has no bar length to show, so the full bar area gets the scale's fill
    // for zero.
    if (row.value <= 0) {
      painter.fillPath(track, ageSizeScaleFill(metric_, 0, 0, palette()));
    } else {
      QPainterPath bar;
      bar.addRoundedRect(QRectF(barRect(index)), 3, 3);
      painter.fillPath(bar, ageSizeScaleFill(metric_, row.value, row.intensity, palette()));
    }
    painter.setPen(text);
    painter.drawText(QRect(width() - figureWidth, line.top(), figureWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(row.figure));
  }
}

void AgeSizeDistributionView::mouseReleaseEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  // The test for row >= 0 has to come before the indexing, since rowAt gives -1 between and below
  // the rows.
  if (event->button() == Qt::LeftButton && row >= 0 && rows_[static_cast<std::size_t>(row)].enabled() && apply_) {
    apply_(rows_[static_cast<std::size_t>(row)]);
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

bool AgeSizeDistributionView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = rowAt(help->pos());
    if (row >= 0) {
      QToolTip::showText(help->globalPos(), QString::fromStdString(rows_[static_cast<std::size_t>(row)].accessibilityLabel),
                         this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  if (event->type() == QEvent::MouseMove) {
    const int row = rowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Set before the base class handles the same move, which still gets its normal dispatch below.
    setCursor(row >= 0 && rows_[static_cast<std::size_t>(row)].enabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  return QWidget::event(event);
}

}  // namespace quorrel
