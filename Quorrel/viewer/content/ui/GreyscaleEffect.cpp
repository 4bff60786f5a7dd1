#include "Quorrel/viewer/content/ui/GreyscaleEffect.h"

#include <QPainter>

namespace quorrel {

void GreyscaleEffect::draw(QPainter* painter) {
  QPoint offset;
  const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
  if (source.isNull()) {
    return;
  }
  // Desaturated in place, keeping each pixel's alpha: a plain greyscale format would turn the
  // transparent margins black.
  QImage grey = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int row = 0; row < grey.height(); ++row) {
    auto* pixel = reinterpret_cast<QRgb*>(grey.scanLine(row));
    for (int column = 0; column < grey.width(); ++column) {
      const int level = qGray(pixel[column]);
      pixel[column] = qRgba(level, level, level, qAlpha(pixel[column]));
    }
  }
  grey.setDevicePixelRatio(source.devicePixelRatio());
  painter->drawImage(offset, grey);
}

}  // namespace quorrel
