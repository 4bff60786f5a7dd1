/*
 * Draws the age and size grid and turns mouse, keyboard and tooltip events into cell positions.
 * Setting a report works out each cell's fill, text colour and fitted text size once, so painting
 * only reads those results. The cached cells and column labels must always belong to the current
 * report, because lookups use its column count. One geometry function places the cells for
 * painting, hit testing and accessibility alike, and mouse, keyboard and accessible presses all
 * end in the same callback.
 */
#include "Quorrel/agesize/ui/AgeSizeDensityGridView.h"

#include <QAccessible>

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "Quorrel/agesize/ui/AgeSizeDensityGridAccessible.h"

namespace quorrel {
namespace {

QString gridText(const std::string& text) { return QString::fromStdString(text); }

std::optional<AgeSizeArrowKey> gridArrowKey(int key) {
  switch (key) {
    case Qt::Key_Left: return AgeSizeArrowKey::left;
    case Qt::Key_Right: return AgeSizeArrowKey::right;
    case Qt::Key_Up: return AgeSizeArrowKey::up;
    case Qt::Key_Down: return AgeSizeArrowKey::down;
    default: return std::nullopt;
  }
}

// The point size at which a text of `width` at `size` fits `room`, no smaller than `minimumScale`
// of it. Rounded down to quarter points: each size drawn costs a font engine of its own, made
// on first use, so a few shared steps keep the first paint and later ones quick.
double gridFittedPointSize(double size, int width, int room, double minimumScale) {
  if (width <= room) {
    return size;
  }
  // The cast keeps the division from truncating to 0. Size 9, width 60 and room 48 give a ratio of
  // 0.8, so 7.2 points, rounded down to 7.0.
  const double fitted = size * std::max(minimumScale, static_cast<double>(room) / width);
  // Rounding follows the minimum scale, so a result can land just under it: 9 × 0.72 is 6.48,
  // which becomes 6.25. The lower bound of 1 keeps the size positive, as QFont requires.
  return std::max(1.0, std::floor(fitted * 4) / 4);
}

// A range too wide for its column breaks after its dash onto a second line, so the larger sizes
// read as easily as the small ones; a line still too wide shrinks to the column.
AgeSizeDensityGridView::ColumnLabel gridColumnLabel(const QString& label, const QFont& font) {
  const QFontMetrics metrics(font);
  const int room = AgeSizeDensityGridView::cellWidth;
  QStringList lines{label};
  const qsizetype dash = label.indexOf(QChar(0x2013));
  // A label with no dash (index -1) or one that starts with it stays on one line, since there
  // would be nothing to put before the break.
  if (metrics.horizontalAdvance(label) > room && dash > 0) {
    lines = QStringList{label.left(dash + 1), label.mid(dash + 1)};
  }
  int widest = 0;
  for (const QString& line : lines) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // The widest line decides one size for both. A minimum scale of 0 lets the label shrink as far
  // as its column demands, unlike cell text, which stops shrinking near 0.72.
  return {lines.join(QLatin1Char('\n')), gridFittedPointSize(font.pointSizeF(), widest, room, 0)};
}

QColor gridTextColour(const QPalette& palette, double alpha) {
  QColor colour = palette.color(QPalette::WindowText);
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

}  // namespace

QColor ageSizeScaleFill(AgeSizeMetric metric, double value, double intensity, const QPalette& palette) {
  // The value, not the intensity, decides whether a cell counts as empty, so a zero cell never
  // takes a scale colour.
  if (value <= 0) {
    return gridTextColour(palette, 0.06);
  }
  const SRGBComponents rgb = densityScaleColor(metric, intensity).sRGBComponents();
  return QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]));
}

AgeSizeDensityGridView::AgeSizeDensityGridView(Press press, QWidget* parent)
    : QWidget(parent), press_(std::move(press)) {
  // Before the accessible name: setting it makes Qt look up, and keep, the grid's accessible.
  AgeSizeDensityGridAccessible::install();
  // Focus by Tab as well as by click; the arrow and press keys reach the grid only while it has
  // focus.
  setFocusPolicy(Qt::StrongFocus);
  setObjectName(QStringLiteral("ageSize.densityGrid"));
  setAccessibleName(QStringLiteral("Age × Size density"));
}

// A screen reader follows the focused cell, which is a child of the grid's accessible.
void AgeSizeDensityGridView::setFocusedPosition(AgeSizeDensityPosition position) {
  // Stored before the event goes out, because a screen reader may ask for the focused child while
  // handling it.
  focused_ = position;
  update();
  if (report_ && hasFocus() && QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    // The child number must match the row-major index that the grid's accessible uses in child().
    event.setChild(position.row * report_->columnCount() + position.column);
    QAccessible::updateAccessibility(&event);
  }
}

void AgeSizeDensityGridView::setReport(std::shared_ptr<const AgeSizeAnalysisReport> report) {
  // Replaced before anything else, since the loops below and painted() read the new report's
  // dimensions. A null report leaves both caches empty.
  report_ = std::move(report);
  painted_.clear();
  QFont cellFont = font();
  cellFont.setPointSizeF(cellTextPointSize);
  const QFontMetrics cellTextMetrics(cellFont);
  for (int row = 0; report_ && row < report_->rowCount(); ++row) {
    for (int column = 0; column < report_->columnCount(); ++column) {
      AgeSizeDensityCellAppearance appearance = report_->appearance({row, column});
      const QColor fill = ageSizeScaleFill(report_->metric(), appearance.value, appearance.intensity, palette());
      // An empty cell is only a faint wash over the window background, so that background's
      // lightness chooses the text colour instead of the scale.
      const bool dark = appearance.value > 0 ? prefersDarkText(report_->metric(), appearance.intensity)
                                             : palette().color(QPalette::Window).lightness() > 128;
      const int width = cellTextMetrics.horizontalAdvance(gridText(appearance.text));
      // Leaves 4 pixels of the 52 free, 2 on each side of the centred text.
      const double textSize = gridFittedPointSize(cellTextPointSize, width, cellWidth - 4, 0.72);
      // The appearance is moved only now, after the fill, text colour and width have been read
      // from it. Appending row by row gives the order painted() indexes by.
      painted_.push_back({std::move(appearance), fill, dark, textSize});
    }
  }
  columnLabels_.clear();
  const QFont labelFont = columnLabelFont();
  for (int column = 0; report_ && column < report_->columnCount(); ++column) {
    columnLabels_.push_back(gridColumnLabel(gridText(report_->columnLabel(column, true)), labelFont));
  }
  // The range tests must come before painted(), which does no checking, and the cells must already
  // be rebuilt. A focused cell that has gone or is now disabled is dropped, and focusInEvent()
  // chooses another next time.
  if (focused_ && (!report_ || focused_->row >= report_->rowCount() || focused_->column >= report_->columnCount() ||
                   !painted(*focused_).appearance.enabled)) {
    focused_.reset();
  }
  // The size hint depends on the number of rows and columns, so the layout has to ask for it
  // again.
  updateGeometry();
  update();
}

QFont AgeSizeDensityGridView::columnLabelFont() const {
  QFont label = font();
  // setReport() measures with this font and paintEvent() starts from it, so the fitted sizes hold
  // only while both use it. A 10 point widget font gives 7.65.
  label.setPointSizeF(label.pointSizeF() * 0.85 * 0.9);
  return label;
}

QSize AgeSizeDensityGridView::sizeHint() const {
  const int rows = report_ ? report_->rowCount() : 0;
  const int columns = report_ ? report_->columnCount() : 0;
  // For 10 columns the width is 92 + 10 × 55 = 642, exactly where the last cell ends.
  return {labelWidth + columns * (cellWidth + spacing), headerHeight + spacing + rows * (cellHeight + spacing) + 1};
}

QRect AgeSizeDensityGridView::cellRect(AgeSizeDensityPosition position) const {
  // Row 1, column 2 starts at x = 92 + 3 + 2 × 55 = 205 and y = 26 + 3 + 31 = 60.
  return {labelWidth + spacing + position.column * (cellWidth + spacing),
          headerHeight + spacing + position.row * (cellHeight + spacing), cellWidth, cellHeight};
}

std::optional<AgeSizeDensityPosition> AgeSizeDensityGridView::positionAt(QPoint point) const {
  if (!report_) {
    return std::nullopt;
  }
  // Testing the real rectangles keeps hits in step with what is painted; the 3 pixel gaps and the
  // labels belong to no cell.
  for (int row = 0; row < report_->rowCount(); ++row) {
    for (int column = 0; column < report_->columnCount(); ++column) {
      if (cellRect({row, column}).contains(point)) {
        return AgeSizeDensityPosition{row, column};
      }
    }
  }
  return std::nullopt;
}

void AgeSizeDensityGridView::paintEvent(QPaintEvent*) {
  if (!report_) {
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont caption = font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  QFont header = caption;
  header.setBold(true);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(header);
  painter.drawText(QRect(0, 0, labelWidth, headerHeight), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Modified"));
  for (int column = 0; column < report_->columnCount(); ++column) {
    // Row 0 serves only to supply the column's left edge; the label itself goes in the header
    // strip above it.
    const QRect cell = cellRect({0, column});
    const ColumnLabel& label = columnLabels_[static_cast<std::size_t>(column)];
    QFont fitted = columnLabelFont();
    fitted.setPointSizeF(label.pointSize);
    painter.setFont(fitted);
    painter.drawText(QRect(cell.left(), 0, cellWidth, headerHeight), Qt::AlignHCenter | Qt::AlignBottom, label.text);
  }
  for (int row = 0; row < report_->rowCount(); ++row) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(caption);
    const QRect cell = cellRect({row, 0});
    painter.drawText(QRect(0, cell.top(), labelWidth, cellHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     gridText(report_->rowLabel(row)));
    for (int column = 0; column < report_->columnCount(); ++column) {
      paintCell(painter, {row, column});
    }
  }
}

void AgeSizeDensityGridView::paintCell(QPainter& painter, AgeSizeDensityPosition position) {
  const PaintedCell& drawn = painted(position);
  const AgeSizeDensityCellAppearance& cell = drawn.appearance;
  const QRectF rect = cellRect(position);
  // Filled and outlined in one call: a grid of hundreds of cells repaints at every metric switch.
  painter.setBrush(drawn.fill);
  painter.setPen(QPen(gridTextColour(palette(), cell.value > 0 ? 0.16 : 0.07), 0.5));
  // The outline is half a pixel wide and centred on its path, so an inset of 0.25 keeps it within
  // the cell. The focus ring below is 2 wide and inset by 1 for the same reason.
  painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
  // Without this the focus ring would be filled again with the cell's colour.
  painter.setBrush(Qt::NoBrush);
  if (focused_ == position && hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
  }
  if (cell.text.empty()) {
    return;
  }
  QFont font = this->font();
  font.setPointSizeF(drawn.textPointSize);
  const QString text = gridText(cell.text);
  painter.setFont(font);
  painter.setPen(drawn.darkText ? Qt::black : Qt::white);
  painter.drawText(rect, Qt::AlignCenter, text);
}

void AgeSizeDensityGridView::pressCell(AgeSizeDensityPosition position) {
  // The position must lie inside the current report, as painted() indexes directly. An empty
  // callback is tolerated and makes the press do nothing.
  if (report_ && painted(position).appearance.enabled && press_) {
    press_(position);
  }
}

void AgeSizeDensityGridView::mouseReleaseEvent(QMouseEvent* event) {
  const std::optional<AgeSizeDensityPosition> position = positionAt(event->position().toPoint());
  // A found position implies a report, so painted() is reached only when there is one. Releases
  // elsewhere, with another button or on a disabled cell get QWidget's default handling.
  if (event->button() != Qt::LeftButton || !position || !painted(*position).appearance.enabled) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // Focus moves before the press, so if the callback sets a new report, setReport() checks this
  // cell against it.
  setFocusedPosition(*position);
  pressCell(*position);
}

void AgeSizeDensityGridView::focusInEvent(QFocusEvent* event) {
  if (!focused_ && report_) {
    // Focus arriving with no remembered cell goes to the first enabled one, row by row.
    // setFocusedPosition() fills focused_, which ends both loops; if no cell is enabled it stays
    // empty and the keys are passed on.
    for (int row = 0; row < report_->rowCount() && !focused_; ++row) {
      for (int column = 0; column < report_->columnCount() && !focused_; ++column) {
        if (painted({row, column}).appearance.enabled) {
          setFocusedPosition({row, column});
        }
      }
    }
  }
  update();
  QWidget::focusInEvent(event);
}

void AgeSizeDensityGridView::keyPressEvent(QKeyEvent* event) {
  const std::optional<AgeSizeArrowKey> arrow = gridArrowKey(event->key());
  if (arrow && report_ && focused_) {
    // With no cell to step to, control falls through to ignore() at the end, which lets the parent
    // widget have the key, for example to scroll.
    if (const std::optional<AgeSizeDensityPosition> next = report_->step(*focused_, *arrow)) {
      setFocusedPosition(*next);
      event->accept();
      return;
    }
  } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
             focused_) {
    pressCell(*focused_);
    event->accept();
    return;
  }
  event->ignore();
}

bool AgeSizeDensityGridView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // Cells are tried first; a hit also guarantees that the report used for the text exists.
    if (const std::optional<AgeSizeDensityPosition> position = positionAt(help->pos())) {
      QToolTip::showText(help->globalPos(), gridText(report_->cell(*position).help), this);
    } else if (report_ && help->pos().y() < headerHeight) {
      for (int column = 0; column < report_->columnCount(); ++column) {
        const QRect cell = cellRect({0, column});
        if (help->pos().x() >= cell.left() && help->pos().x() < cell.right()) {
          // Passing false asks for the other form of the label than the compact one drawn in the
          // header.
          QToolTip::showText(help->globalPos(), gridText(report_->columnLabel(column, false)), this);
          return true;
        }
      }
      // Reached over the corner above the row labels or between columns, where an earlier tooltip
      // would otherwise linger.
      QToolTip::hideText();
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  // Everything else must reach QWidget::event(), which dispatches to the paint, mouse, key and
  // focus handlers above.
  return QWidget::event(event);
}

}  // namespace quorrel
