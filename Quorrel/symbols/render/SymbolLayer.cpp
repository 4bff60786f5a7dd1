/*
 * Draws into an off-screen image first and copies the finished image to the painter, so erasing
 * inside the layer can't touch the target.
 */
#include "Quorrel/symbols/render/SymbolLayer.h"

#include <QImage>
#include <QPaintDevice>

#include <cmath>

namespace quorrel {

void paintSymbolLayer(QPainter& painter, const QRectF& box,
                      const std::function<void(QPainter& layer, const QRectF& local)>& draw) {
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // Rounded up so no edge is cut off: 13 units at a ratio of 1.25 make 16.25, hence 17 pixels.
  QImage image(static_cast<int>(std::ceil(box.width() * ratio)), static_cast<int>(std::ceil(box.height() * ratio)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter layer(&image);
  layer.setRenderHint(QPainter::Antialiasing);
  draw(layer, QRectF(0, 0, box.width(), box.height()));
  layer.end();
  painter.drawImage(box.topLeft(), image);
}

}  // namespace quorrel
