/*
 * Paints the rounded boxes of the storage page from a style, for a plain frame and for a clickable
 * button. Both widgets keep their own copy of the style and paint through the same function, so
 * they look alike.
 */
#include "Quorrel/storage/ui/StorageRoundedFrame.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorrel {

StorageBoxStyle StorageBoxStyle::accent(double fillOpacity, std::optional<double> strokeOpacity, double cornerRadius) {
  // Without a stroke opacity the stroke stays empty and no outline is drawn.
  StorageBoxStyle style{QPalette::Highlight, fillOpacity, std::nullopt, 1.0, cornerRadius};
  if (strokeOpacity) {
    style.stroke = QPalette::Highlight;
    style.strokeOpacity = *strokeOpacity;
  }
  return style;
}

StorageBoxStyle StorageBoxStyle::card() { return {QPalette::Base, 1.0, QPalette::Mid, 0.45, 10}; }

void paintStorageBox(QWidget& widget, const StorageBoxStyle& style) {
  QPainter painter(&widget);
  painter.setRenderHint(QPainter::Antialiasing);
  // Dims fill and outline only; child widgets paint themselves afterwards.
  if (!widget.isEnabled()) {
    painter.setOpacity(0.5);
  }
  QPainterPath shape;
  // The 1 point outline is centred on the path, so half a point of inset keeps it whole inside the
  // widget.
  shape.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.cornerRadius, style.cornerRadius);
  // The active colour group is named so that the box keeps its colours when the window loses
  // focus.
  QColor fill = widget.palette().color(QPalette::Active, style.fill);
  fill.setAlphaF(static_cast<float>(style.fillOpacity));
  painter.fillPath(shape, fill);
  if (style.stroke) {
    QColor stroke = widget.palette().color(QPalette::Active, *style.stroke);
    stroke.setAlphaF(static_cast<float>(style.strokeOpacity));
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(shape);
  }
}

StorageRoundedFrame::StorageRoundedFrame(StorageBoxStyle style, QWidget* parent) : QFrame(parent), style_(style) {}

void StorageRoundedFrame::paintEvent(QPaintEvent*) { paintStorageBox(*this, style_); }

StorageBoxButton::StorageBoxButton(StorageBoxStyle style, QWidget* parent) : QAbstractButton(parent), style_(style) {
  setCursor(Qt::PointingHandCursor);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Without a layout the size is invalid, which Qt takes as no preference.
QSize StorageBoxButton::sizeHint() const { return layout() ? layout()->totalSizeHint() : QSize(); }

QSize StorageBoxButton::minimumSizeHint() const { return layout() ? layout()->totalMinimumSize() : QSize(); }

void StorageBoxButton::paintEvent(QPaintEvent*) { paintStorageBox(*this, style_); }

}  // namespace quorrel
