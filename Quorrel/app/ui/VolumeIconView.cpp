/*
 * Draws a symbol or an emoji into a square, either as a widget of its own or on a painter that a
 * caller lends. The widget works out its side from its font, so a font change asks the layout for
 * a new size. The setters store a value and request a repaint; paintEvent then hands the stored
 * values to the static paintIcon.
 */
#include "Quorrel/app/ui/VolumeIconView.h"

#include <QEvent>
#include <QFontInfo>
#include <QPainter>

#include <cmath>

#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

VolumeIconView::VolumeIconView(VolumeIconValue value, int scaledSize, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), scaledSize_(scaledSize) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// QFontInfo gives the pixel size really in use, also for a font set in points. A size of 20 with a
// 17-pixel body gives 20 * 17 / 13 = 26.15, so 26.
int VolumeIconView::scaledToText(int size, const QFont& body) {
  const int bodyPixels = QFontInfo(body).pixelSize();
  if (bodyPixels <= 0) {
    return size;
  }
  return std::max(1, static_cast<int>(std::lround(size * bodyPixels / standardBodyPixelSize)));
}

QSize VolumeIconView::sizeHint() const {
  const int side = scaledToText(scaledSize_, font());
  return {side, side};
}

void VolumeIconView::changeEvent(QEvent* event) {
  // The size policy is fixed, so without this the layout would keep the side worked out from the
  // old font.
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

void VolumeIconView::setValue(VolumeIconValue value) {
  value_ = std::move(value);
  update();
}

void VolumeIconView::setTint(std::optional<QColor> tint) {
  tint_ = std::move(tint);
  update();
}

void VolumeIconView::setWeight(QFont::Weight weight) {
  weight_ = weight;
  update();
}

void VolumeIconView::paintIcon(QPainter& painter, const VolumeIconValue& value, const QRectF& box, const QColor& tint,
                               QFont::Weight weight) {
  if (const auto* emoji = std::get_if<VolumeIconValue::Emoji>(&value.value)) {
    QFont font = painter.font();
    // A 26-pixel box gives 22.1, cut to 22. The painter keeps this font afterwards, so a caller
    // that draws text next must set its own size.
    font.setPixelSize(std::max(1, static_cast<int>(box.height() * 0.85)));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, QString::fromStdString(emoji->character));
    return;
  }
  const std::string& name = std::get<VolumeIconValue::Symbol>(value.value).name;
  QIcon icon = SymbolIcons::tinted(name, tint);
  if (icon.isNull()) {
    icon = SymbolIcons::tinted("questionmark.circle", tint);
  }
  // A heavier weight draws the symbol a little larger, as a bolder stroke would read.
  const double grow = weight >= QFont::DemiBold ? 1.0 : 0.92;
  const QSizeF size = box.size() * grow;
  const QRectF inner(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
  icon.paint(&painter, inner.toAlignedRect());
}

void VolumeIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int side = std::min(width(), height());
  const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  paintIcon(painter, value_, box, tint_.value_or(palette().color(QPalette::WindowText)), weight_);
}

}  // namespace quorrel
