/*
 * Draws an icicle picture stretched to the view and, over it, a tint and an inner outline for the
 * selected boxes, leaving the painter's state as it found it.
 */
#include "Quorrel/viewer/visualizations/render/IcicleLayerPainter.h"

#include <QPainterPath>

namespace quorrel {

void IcicleLayerPainter::paint(QPainter& painter, QSizeF size, const IcicleRender* shown,
                               const std::vector<LayoutRect>& selection) {
  if (shown == nullptr) {
    return;
  }
  painter.save();
  if (shown->bitmap && !shown->bitmap->pixels.isNull()) {
    painter.drawImage(QRectF(QPointF(0, 0), size), shown->bitmap->pixels);
  }
  if (!selection.empty()) {
    QPainterPath fill;
    QPainterPath stroke;
    for (const LayoutRect& rect : selection) {
      const QRectF box(rect.x, rect.y, rect.width, rect.height);
      fill.addRect(box);
      // A pen 4 wide centred 2 inside the edge covers 0 to 4 inside, so boxes larger than that
      // keep their outline off their neighbours.
      stroke.addRect(box.adjusted(2, 2, -2, -2));
    }
    const QColor color = QColor::fromRgbF(0, 0.85f, 1);
    QColor translucent = color;
    translucent.setAlphaF(0.18f);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(fill, translucent);
    painter.strokePath(stroke, QPen(color, 4));
  }
  painter.restore();
}

}  // namespace quorrel
