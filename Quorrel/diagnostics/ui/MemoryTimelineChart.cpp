/*
 * Draws footprint samples over time beside a text summary, and turns mouse input into hovering and
 * pinning. The model holds the content, the hover state and the scaling; the widget converts
 * between its own coordinates and the plot's, then repaints. Changes go to the model first, after
 * which refreshHover places the card, refreshAccessibility updates the description and update
 * schedules painting. Painting reads the model and changes nothing in it.
 */
#include "Quorrel/diagnostics/ui/MemoryTimelineChart.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Quorrel/diagnostics/ui/MemoryTimelineHoverCard.h"
#include "Quorrel/widgets/ui/AccessibleFactory.h"

namespace quorrel {
namespace {

QString timelineChartText(std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont timelineChartFont(const QFont& base, double scale, QFont::Weight weight) {
  QFont font = base;
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  return font;
}

// The given alpha replaces the palette colour's own, so shades of one role follow the theme.
QColor timelineChartColor(const QPalette& palette, QPalette::ColorRole role, double alpha) {
  QColor color = palette.color(role);
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// The chart as one element: its label, the displayed sample as its value and the pin hint as its
// help, over the plot's rectangle; the hover card inside it is left out of the tree.
class MemoryTimelineChartAccessible final : public QAccessibleWidget {
 public:
  explicit MemoryTimelineChartAccessible(MemoryTimelineChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

  // The hover card is a child widget that the base class would list. These four overrides must
  // agree that there are no children.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) {
      return QString::fromStdString(chart().model().accessibilityValueText());
    }
    return QAccessibleWidget::text(kind);
  }
  QRect rect() const override {
    // The plot may have fractional edges, so it is widened to whole pixels, then mapped to the
    // screen coordinates that accessibility clients expect. The summary column stays outside.
    const QRect plot = chart().plotRect().toAlignedRect();
    return {chart().mapToGlobal(plot.topLeft()), plot.size()};
  }

 private:
  // The cast holds because the constructor accepts only a MemoryTimelineChart.
  const MemoryTimelineChart& chart() const { return *static_cast<const MemoryTimelineChart*>(widget()); }
};

}  // namespace

MemoryTimelineChart::MemoryTimelineChart(std::function<void(std::optional<Timestamp>)> pin, QWidget* parent)
    : QWidget(parent), model_(std::move(pin)), card_(new MemoryTimelineHoverCard(this)) {
  installAccessibleFactory<MemoryTimelineChart, MemoryTimelineChartAccessible>();
  setObjectName(QStringLiteral("memoryTimelineChart"));
  // Without tracking, Qt sends move events only while a button is held, and hovering would not
  // work.
  setMouseTracking(true);
  setFixedHeight(plotHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(timelineChartText(MemoryTimelineChartModel::accessibilityLabel));
  setWhatsThis(timelineChartText(MemoryTimelineChartModel::accessibilityHint));
  card_->hide();
  refreshAccessibility();
}

QSize MemoryTimelineChart::sizeHint() const { return {summaryWidth + spacing + 600, plotHeight}; }

QSize MemoryTimelineChart::minimumSizeHint() const {
  // The extra 16 is the 8-point margin that refreshHover keeps on either side of the card, so the
  // card fits at the minimum width.
  return {summaryWidth + spacing + MemoryTimelineHoverCard::cardWidth + 16, plotHeight};
}

void MemoryTimelineChart::setContent(MemoryTimelineChartModel::Content content) {
  model_.setContent(std::move(content));
  // The hover is refreshed even if the pointer has not moved, since new content can change what
  // lies under it.
  refreshHover();
  refreshAccessibility();
  update();
}

QRectF MemoryTimelineChart::plotRect() const {
  const double left = summaryWidth + spacing;
  // A widget narrower than the summary column gets a plot of width zero, not a negative one.
  // Painting and overlayPlotFrame both treat that as no plot.
  return {left, 0, std::max(0.0, width() - left), static_cast<double>(plotHeight)};
}

double MemoryTimelineChart::plotXForTime(Timestamp time) const {
  const QRectF plot = plotRect();
  return plot.left() + model_.xForTime(time, plot.width());
}

std::optional<MemoryTimelineFrame> MemoryTimelineChart::overlayPlotFrame() const {
  const QRectF plot = plotRect();
  if (plot.width() <= 0) {
    return std::nullopt;
  }
  // The frame starts at 0, 0 because overlayPoint subtracts the plot's corner. Both must stay in
  // the same coordinates for the model's hit tests.
  return MemoryTimelineFrame{0, 0, plot.width(), plot.height()};
}

MemoryTimelinePoint MemoryTimelineChart::overlayPoint(const QPointF& position) const {
  const QRectF plot = plotRect();
  return {position.x() - plot.left(), position.y() - plot.top()};
}

void MemoryTimelineChart::mouseMoveEvent(QMouseEvent* event) {
  const QRectF plot = plotRect();
  // Mouse moves arrive often, so the card and the painting are refreshed only when the model
  // returns true.
  if (model_.updateHover(overlayPoint(event->position()), overlayPlotFrame(), plot.width(), plot.height())) {
    refreshHover();
    update();
  }
}

void MemoryTimelineChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  model_.pinSelection(overlayPoint(event->position()), overlayPlotFrame());
  refreshAccessibility();
  update();
}

void MemoryTimelineChart::leaveEvent(QEvent*) {
  if (model_.clearHover()) {
    refreshHover();
    update();
  }
}

// The card may be aligned to the plot's right edge, which moves with the width.
void MemoryTimelineChart::resizeEvent(QResizeEvent*) { refreshHover(); }

void MemoryTimelineChart::refreshHover() {
  const std::optional<MemoryTimelineHoverPresentation> hover = model_.hoverPresentation();
  if (!hover) {
    card_->hide();
    return;
  }
  // The card is filled before its width and height are used for placing, and shown last, so it
  // does not appear at its former position.
  card_->setPresentation(*hover);
  const QRectF plot = plotRect().adjusted(8, 8, -8, -8);
  const MemoryTimelineHoverPlacement& placement = model_.hoverPlacement();
  // The card sits in one of four corners. On the trailing edge its left side is the inset right
  // edge minus its own width; otherwise it starts at the inset left edge.
  const double x = placement.cardOnTrailingEdge ? plot.right() - card_->width() : plot.left();
  const double y = placement.cardOnBottomEdge ? plot.bottom() - card_->height() : plot.top();
  card_->move(static_cast<int>(x), static_cast<int>(y));
  card_->show();
}

void MemoryTimelineChart::refreshAccessibility() {
  // This is the same text the accessible interface returns as its value, so both follow the
  // displayed sample.
  setAccessibleDescription(QString::fromStdString(model_.accessibilityValueText()));
}

void MemoryTimelineChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintSummary(painter);
  paintPlot(painter);
}

void MemoryTimelineChart::paintSummary(QPainter& painter) const {
  const QPalette& colors = palette();
  const QFont& base = font();
  const QColor secondary = timelineChartColor(colors, QPalette::WindowText, 0.62);
  double top = 0;
  // Draws one line and moves top down by the font's height plus 5, so the order of the calls is
  // the layout. Text too wide for the column is shortened with an ellipsis.
  const auto line = [&](const QFont& lineFont, const QColor& color, const QString& text) {
    const QFontMetricsF metrics(lineFont);
    painter.setFont(lineFont);
    painter.setPen(color);
    painter.drawText(QRectF(0, top, summaryWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, summaryWidth));
    top += metrics.height() + 5;
  };
  line(timelineChartFont(base, 0.95, QFont::DemiBold), colors.color(QPalette::WindowText),
       timelineChartText(MemoryTimelineChartModel::title));
  const QFont caption = timelineChartFont(base, 0.88, QFont::Normal);
  if (const auto sample = model_.displayedSample()) {
    line(timelineChartFont(base, 1.3, QFont::Medium), colors.color(QPalette::WindowText),
         QString::fromStdString(memoryTimelineByteCount(sample->footprintBytes)));
    if (const auto share = memoryTimelineInstalledShare(sample->footprintBytes, sample->totalSystemBytes)) {
      line(caption, secondary, QString::fromStdString(*share));
    }
  } else {
    line(caption, secondary, timelineChartText(MemoryTimelineChartModel::memoryUnavailableText));
  }
}

void MemoryTimelineChart::paintExtent(QPainter& painter, const QRectF& plot) const {
  // The y extent beside the heights it names: the top bound at the plot's top edge, the bottom one
  // at its foot, inside its leading edge.
  const QFont caption2 = timelineChartFont(font(), 0.8, QFont::Normal);
  // The height comes from the font's metrics, so the lower label still rests on the bottom edge
  // when the widget's font changes.
  const double extentHeight = QFontMetricsF(caption2).height();
  painter.setFont(caption2);
  painter.setPen(timelineChartColor(palette(), QPalette::WindowText, 0.62));
  const QRectF column = plot.adjusted(6, 3, -6, -3);
  painter.drawText(QRectF(column.left(), column.top(), column.width(), extentHeight), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(model_.upperBoundText()));
  painter.drawText(QRectF(column.left(), column.bottom() - extentHeight, column.width(), extentHeight),
                   Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(model_.lowerBoundText()));
}

void MemoryTimelineChart::paintPlot(QPainter& painter) const {
  const QRectF plot = plotRect();
  if (plot.width() <= 0) {
    return;
  }
  const QPalette& colors = palette();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  // A pen of width 1 is centred on its path, so the half-point inset keeps the outline inside the
  // plot and off the widget's edge.
  frame.addRoundedRect(plot.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(frame, timelineChartColor(colors, QPalette::Base, 0.55));
  painter.save();
  // Rules and segments are cut off at the rounded corners. The clip lasts until restore.
  painter.setClipPath(frame);

  const MemoryTimelineChartModel::Content& content = model_.content();
  // Sets the painter's pen and leaves it set, so whatever is drawn next must choose its own.
  const auto rule = [&](Timestamp time, const QColor& color) {
    const double x = plotXForTime(time);
    painter.setPen(QPen(color, 1));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  };
  const auto pointFor = [&](Timestamp time, std::uint64_t bytes) {
    // The model's result is relative to the plot, hence the added top; plotXForTime has already
    // added the left edge.
    return QPointF(plotXForTime(time), plot.top() + model_.yForBytes(static_cast<double>(bytes), plot.height()));
  };
  const QColor tickColor = timelineChartColor(colors, QPalette::WindowText, 0.62 * 0.45);
  // Ticks come first so that the footprint line and the selection and hover rules lie over them.
  for (const MemoryTimelineScanTickPresentation& tick : content.scanTicks) {
    rule(tick.recordedAt, tickColor);
  }
  // Straight segments between neighbouring samples. Drawn as separate lines: stroking one
  // 3,600-point polyline with joins costs the raster engine several times more, and at two or
  // more samples per pixel the joins are not visible.
  QVector<QLineF> segments;
  segments.reserve(static_cast<qsizetype>(content.samples.size()));
  // Starting at 1 pairs each sample with the one before it: n samples give n - 1 segments, and
  // none or one gives no segment without computing size minus one on an unsigned value.
  for (std::size_t index = 1; index < content.samples.size(); ++index) {
    const MemoryTimelineSamplePresentation& from = content.samples[index - 1];
    const MemoryTimelineSamplePresentation& to = content.samples[index];
    segments.append(QLineF(pointFor(from.recordedAt, from.footprintBytes), pointFor(to.recordedAt, to.footprintBytes)));
  }
  painter.setPen(QPen(timelineChartColor(colors, QPalette::WindowText, 0.9), 2, Qt::SolidLine, Qt::FlatCap,
                      Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawLines(segments);
  // A selected time outside the visible range gets no rule, as it has no place on this plot.
  if (content.selectedTime && content.visibleRange.contains(*content.selectedTime)) {
    rule(*content.selectedTime, timelineChartColor(colors, QPalette::WindowText, 0.75));
  }
  if (const auto hover = model_.hoverPresentation()) {
    // The rule snaps to the hovered sample's own time so that it runs through the dot. Where there
    // is no sample, it marks the requested time and no dot is drawn.
    rule(hover->sample ? hover->sample->recordedAt : hover->requestedTime,
         timelineChartColor(colors, QPalette::Highlight, 0.72));
    if (hover->sample) {
      // A symbol of area 44 square points.
      constexpr double radius = 3.3;
      painter.setPen(Qt::NoPen);
      painter.setBrush(colors.color(QPalette::WindowText));
      painter.drawEllipse(pointFor(hover->sample->recordedAt, hover->sample->footprintBytes), radius, radius);
    }
  }
  // The labels are drawn after the graph so that lines do not cover them.
  paintExtent(painter, plot);
  painter.restore();
  // The outline is drawn after restore has lifted the clip, which would otherwise run along the
  // middle of the stroke and cut away its outer half.
  painter.setPen(QPen(timelineChartColor(colors, QPalette::WindowText, 0.62 * 0.16), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(frame);
}

}  // namespace quorrel
