/*
 * Draws a translucent rounded card of two or three text rows, at a size worked out from its own
 * fonts. Incoming data is first reduced to display content, and only a change in that content
 * resizes and repaints the card. The height calculation and the painting walk the same rows with
 * the same fonts and gaps, so a change to one has to be made in the other or rows get cut off.
 */
#include "Quorrel/diagnostics/ui/MemoryTimelineHoverCard.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

constexpr double kHoverCardInset = 9;
constexpr double kHoverCardRowSpacing = 5;

QString hoverCardText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Scales the point size, so the base font has to be sized in points: pointSizeF() is -1 for a font
// sized in pixels.
QFont hoverCardFont(const QFont& base, double scale, bool semibold) {
  QFont font = base;
  font.setPointSizeF(font.pointSizeF() * scale);
  if (semibold) {
    font.setWeight(QFont::DemiBold);
  }
  return font;
}

QFont hoverCardCaption2Font(const QFont& base) { return hoverCardFont(base, 0.8, false); }
QFont hoverCardCaptionFont(const QFont& base) { return hoverCardFont(base, 0.88, true); }
QFont hoverCardSubheadlineFont(const QFont& base) { return hoverCardFont(base, 0.95, true); }

QColor hoverCardSecondary(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.62F);
  return color;
}

}  // namespace

MemoryTimelineHoverCard::MemoryTimelineHoverCard(QWidget* parent) : QWidget(parent) {
  // Pointer events pass through to the widget beneath, so the chart keeps tracking the pointer
  // even where the card covers it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QStringLiteral("memoryTimelineHoverCard"));
  resize(cardWidth, contentHeight());
}

void MemoryTimelineHoverCard::setPresentation(const MemoryTimelineHoverPresentation& presentation) {
  MemoryTimelineHoverCardContent content = MemoryTimelineHoverCardContent::of(presentation);
  // Moves that lead to the same text stop here without a resize or repaint. This also holds for
  // the first call, because the constructor has already sized the card for the default content.
  if (content == content_) {
    return;
  }
  content_ = std::move(content);
  resize(cardWidth, contentHeight());
  update();
}

// Adds up the rows that paintEvent draws. With line heights of 12 for the small font and 15 for
// the footprint font, a card without a share is 18 + 12 + 5 + 15 = 50 tall, and the share row adds
// 5 + 12 for 67.
int MemoryTimelineHoverCard::contentHeight() const {
  const QFont& base = font();
  double height = 2 * kHoverCardInset + QFontMetricsF(hoverCardCaption2Font(base)).height() + kHoverCardRowSpacing;
  if (!content_.footprint) {
    height += QFontMetricsF(hoverCardCaptionFont(base)).height();
  } else {
    height += QFontMetricsF(hoverCardSubheadlineFont(base)).height();
    if (content_.installedShare) {
      height += kHoverCardRowSpacing + QFontMetricsF(hoverCardCaption2Font(base)).height();
    }
  }
  // Rounded up, since truncating a fractional height would clip the last row.
  return static_cast<int>(std::ceil(height));
}

void MemoryTimelineHoverCard::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Row heights come from the font, so the height is stale after a font change even though the
    // content is the same.
    resize(cardWidth, contentHeight());
  }
}

void MemoryTimelineHoverCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  // The half pixel inset centres the 1 wide outline on whole pixels and keeps it inside the
  // widget.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(frame, 8, 8);
  QColor material = colors.color(QPalette::Window);
  material.setAlphaF(0.94F);
  painter.fillPath(outline, material);
  QColor stroke = hoverCardSecondary(colors);
  stroke.setAlphaF(0.28F);
  painter.setPen(QPen(stroke, 1));
  painter.drawPath(outline);

  const QFont& base = font();
  const double left = kHoverCardInset;
  const double width = cardWidth - 2 * kHoverCardInset;
  double top = kHoverCardInset;
  // Draws at the current top and returns the line's height without advancing, so the caller
  // decides whether the next text goes below or on the same row. Text too long for the width is
  // elided.
  const auto drawLine = [&](const QFont& lineFont, const QColor& color, const QString& text, Qt::Alignment alignment,
                            double indent = 0) {
    const QFontMetricsF metrics(lineFont);
    painter.setFont(lineFont);
    painter.setPen(color);
    painter.drawText(QRectF(left + indent, top, width - indent, metrics.height()), alignment | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideRight, width - indent));
    return metrics.height();
  };

  top += drawLine(hoverCardCaption2Font(base), hoverCardSecondary(colors), hoverCardText(content_.title),
                  Qt::AlignLeft) + kHoverCardRowSpacing;
  if (!content_.footprint) {
    const QFont caption = hoverCardCaptionFont(base);
    // The icon is a square as high as the text line, and the text is indented by that side plus a
    // gap of 4.
    const double side = QFontMetricsF(caption).height();
    SymbolIcons::icon("clock.badge.questionmark").paint(&painter, QRectF(left, top, side, side).toRect());
    drawLine(caption, colors.color(QPalette::WindowText), hoverCardText(MemoryTimelineHoverCardContent::notRecordedText),
             Qt::AlignLeft, side + 4);
    return;
  }
  const QFont subheadline = hoverCardSubheadlineFont(base);
  const double rowHeight = QFontMetricsF(subheadline).height();
  painter.setFont(hoverCardCaptionFont(base));
  painter.setPen(colors.color(QPalette::WindowText));
  // The label and the value share one row: the smaller label sits at its bottom left, the value is
  // drawn over the same top at the right, and only then does top move on.
  painter.drawText(QRectF(left, top, width, rowHeight), Qt::AlignLeft | Qt::AlignBottom,
                   hoverCardText(MemoryTimelineHoverCardContent::footprintLabel));
  drawLine(subheadline, colors.color(QPalette::WindowText), hoverCardText(*content_.footprint), Qt::AlignRight);
  top += rowHeight + kHoverCardRowSpacing;
  if (content_.installedShare) {
    drawLine(hoverCardCaption2Font(base), hoverCardSecondary(colors), hoverCardText(*content_.installedShare),
             Qt::AlignLeft);
  }
}

}  // namespace quorrel
