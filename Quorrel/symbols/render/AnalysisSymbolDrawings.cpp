/*
 * Draws a few symbols as vectors, placed by fractions of the box so that they scale with it. The
 * painter keeps the pen and brush set here, even when the name is unknown and the result is false.
 */
#include "Quorrel/symbols/render/AnalysisSymbolDrawings.h"

#include <QPainterPath>

#include <algorithm>

#include "Quorrel/symbols/render/SymbolGeometry.h"

namespace quorrel {

bool paintAnalysisSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const double side = box.width();
  // A tenth of the side, but at least 1: a box of 18 gets 1.8, a box of 8 gets 1.
  QPen stroke(color, std::max(1.0, side / 10), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
  painter.setBrush(Qt::NoBrush);
  if (name == "circle.dashed") {
    // Twelve dashes around the ring.
    const QRectF ring = box.adjusted(side * 0.12, side * 0.12, -side * 0.12, -side * 0.12);
    painter.setPen(stroke);
    for (int dash = 0; dash < 12; ++dash) {
      // Qt counts angles in sixteenths of a degree. Each 30 degree step has a 17 degree dash and a
      // 13 degree gap; round caps would close the gaps, hence the flat ones.
      painter.drawArc(ring, dash * 30 * 16, 17 * 16);
    }
    return true;
  }
  if (name == "arrow.triangle.branch") {
    // A trunk that splits into two arrows.
    stroke.setCapStyle(Qt::RoundCap);
    painter.setPen(stroke);
    QPainterPath branches;
    branches.moveTo(symbolPoint(box, 0.5, 0.9));
    branches.lineTo(symbolPoint(box, 0.5, 0.55));
    branches.lineTo(symbolPoint(box, 0.22, 0.2));
    branches.moveTo(symbolPoint(box, 0.5, 0.55));
    branches.lineTo(symbolPoint(box, 0.78, 0.2));
    painter.drawPath(branches);
    painter.setBrush(color);
    // The heads are filled without a pen, which would thicken them.
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(symbolPolygon(box, {{0.12, 0.08}, {0.36, 0.12}, {0.18, 0.3}}));
    painter.drawPolygon(symbolPolygon(box, {{0.88, 0.08}, {0.64, 0.12}, {0.82, 0.3}}));
    return true;
  }
  if (name == "plus.circle") {
    stroke.setCapStyle(Qt::RoundCap);
    painter.setPen(stroke);
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    painter.drawLine(symbolPoint(box, 0.5, 0.3), symbolPoint(box, 0.5, 0.7));
    painter.drawLine(symbolPoint(box, 0.3, 0.5), symbolPoint(box, 0.7, 0.5));
    return true;
  }
  return false;
}

}  // namespace quorrel
