/*
 * Draws small symbols on the caller's painter, chosen by name in one chain of comparisons. The
 * stroke pen and an empty brush are set before the chain, and a branch that needs filled areas
 * switches brush or pen itself. One helper yields the bare shield outline and another draws the
 * padlock with the current pen, so the calling branch decides the line colour. Pen and brush are
 * not put back afterwards, not even when the name is unknown and the result is false.
 */
#include "Quorrel/symbols/render/FeatureGuideSymbolDrawings.h"

#include <QPainterPath>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "Quorrel/symbols/render/SymbolGeometry.h"

namespace quorrel {
namespace {

QPolygonF guideShield(const QRectF& box) {
  return symbolPolygon(box, {{0.5, 0.06}, {0.88, 0.2}, {0.82, 0.62}, {0.5, 0.94}, {0.18, 0.62}, {0.12, 0.2}});
}

void paintGuideLock(QPainter& painter, const QRectF& box, const QColor& body) {
  const double side = box.width();
  QPainterPath bow;
  bow.moveTo(symbolPoint(box, 0.38, 0.5));
  // Angles run counter-clockwise from three o'clock, so a start of 180 with a sweep of -180 passes
  // over the top from left to right. The arc's centre lies at height 0.4, and the path joins it to
  // the foot of each leg at 0.5.
  bow.arcTo(QRectF(symbolPoint(box, 0.38, 0.28), QSizeF(side * 0.24, side * 0.24)), 180, -180);
  bow.lineTo(symbolPoint(box, 0.62, 0.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(bow);
  // The body follows the bow and starts at 0.48, so it covers the feet of the legs at 0.5.
  painter.setBrush(body);
  painter.drawRect(QRectF(symbolPoint(box, 0.33, 0.48), symbolPoint(box, 0.67, 0.72)));
}

}  // namespace

bool paintFeatureGuideSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const double side = box.width();
  QPen stroke(color, std::max(1.0, side / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  if (name == "circle") {
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
  } else if (name == "tree") {
    painter.drawEllipse(QRectF(symbolPoint(box, 0.2, 0.08), symbolPoint(box, 0.8, 0.64)));
    painter.drawLine(symbolPoint(box, 0.5, 0.64), symbolPoint(box, 0.5, 0.92));
    painter.drawLine(symbolPoint(box, 0.5, 0.5), symbolPoint(box, 0.64, 0.36));
  } else if (name == "hand.raised") {
    for (const double x : {0.3, 0.43, 0.56, 0.69}) {
      // The outer fingers reach up to 0.22 and the inner ones to 0.12. The exact comparison holds
      // because x comes from the same literals.
      painter.drawLine(symbolPoint(box, x, 0.5), symbolPoint(box, x, x == 0.3 || x == 0.69 ? 0.22 : 0.12));
    }
    painter.drawPolyline(symbolPolygon(box, {{0.3, 0.5}, {0.3, 0.7}, {0.42, 0.9}, {0.64, 0.9}, {0.76, 0.7},
                                           {0.86, 0.46}, {0.69, 0.5}}));
  } else if (name == "magnifyingglass.circle") {
    painter.drawEllipse(box.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06));
    painter.drawEllipse(QRectF(symbolPoint(box, 0.3, 0.3), symbolPoint(box, 0.58, 0.58)));
    painter.drawLine(symbolPoint(box, 0.56, 0.56), symbolPoint(box, 0.7, 0.7));
  } else if (name == "shield.checkered") {
    painter.drawPolygon(guideShield(box));
    painter.setBrush(color);
    // Without a pen the two filled quarters keep their exact edges and meet at the centre point.
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(symbolPoint(box, 0.5, 0.2), symbolPoint(box, 0.8, 0.5)));
    painter.drawPolygon(symbolPolygon(box, {{0.2, 0.5}, {0.5, 0.5}, {0.5, 0.9}, {0.2, 0.62}}));
  } else if (name == "slider.horizontal.3") {
    for (const auto& [y, knob] : {std::pair{0.24, 0.66}, {0.5, 0.34}, {0.76, 0.56}}) {
      painter.drawLine(symbolPoint(box, 0.1, y), symbolPoint(box, 0.9, y));
      painter.setBrush(color);
      painter.drawEllipse(symbolPoint(box, knob, y), side * 0.08, side * 0.08);
      painter.setBrush(Qt::NoBrush);
    }
  } else if (name == "lock.shield") {
    painter.drawPolygon(guideShield(box));
    paintGuideLock(painter, box, color);
  } else if (name == "lock.shield.fill") {
    painter.setBrush(color);
    painter.drawPolygon(guideShield(box));
    // The padlock's bow takes the current pen, so white must go into the pen as well as into the
    // body colour.
    QPen cut = stroke;
    cut.setColor(Qt::white);
    painter.setPen(cut);
    paintGuideLock(painter, box, Qt::white);
  } else if (name == "shippingbox.and.arrow.backward") {
    painter.drawPolygon(symbolPolygon(box, {{0.38, 0.34}, {0.9, 0.34}, {0.9, 0.86}, {0.38, 0.86}}));
    painter.drawLine(symbolPoint(box, 0.38, 0.5), symbolPoint(box, 0.9, 0.5));
    painter.drawLine(symbolPoint(box, 0.08, 0.2), symbolPoint(box, 0.56, 0.2));
    painter.drawPolyline(symbolPolygon(box, {{0.2, 0.08}, {0.08, 0.2}, {0.2, 0.32}}));
  } else {
    return false;
  }
  return true;
}

}  // namespace quorrel
