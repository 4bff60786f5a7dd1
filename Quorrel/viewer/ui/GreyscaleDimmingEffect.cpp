/*
 * Replaces the widget's normal painting with a grey copy of its pixmap, drawn at the given
 * opacity.
 */
#include "Quorrel/viewer/ui/GreyscaleDimmingEffect.h"

#include <QPainter>

namespace quorrel {

GreyscaleDimmingEffect::GreyscaleDimmingEffect(double opacity, QObject* parent)
    : QGraphicsEffect(parent), opacity_(opacity) {}

void GreyscaleDimmingEffect::draw(QPainter* painter) {
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
  if (source.isNull()) {
    return;
  }
  QImage grey = source.toImage().convertToFormat(QImage::Format_Grayscale8);
  // With a ratio of 1, a pixmap from a 2x screen would be drawn at twice its size.
  grey.setDevicePixelRatio(source.devicePixelRatio());
  const QTransform previous = painter->worldTransform();
  // The offset is already in device coordinates; the painter's own transform would move it again.
  painter->setWorldTransform(QTransform());
  painter->setOpacity(opacity_);
  painter->drawImage(offset, grey);
  painter->setWorldTransform(previous);
}

}  // namespace quorrel
