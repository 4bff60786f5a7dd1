/*
 * Draws the status symbols as strokes and fills at fractions of a square, picked by comparing the
 * name down one chain of branches. symbolPoint and symbolPolygon turn the fractions into painter
 * coordinates, so a shape scales with its box. The painter's pen and brush are set but not put
 * back, and antialiasing is left as the caller had it; paintSymbol turns it on before it gets
 * here.
 */
#include "Quorrel/symbols/render/StatusSymbolDrawings.h"

#include <QPainterPath>

#include <algorithm>
#include <utility>

#include "Quorrel/symbols/render/SymbolGeometry.h"
#include "Quorrel/symbols/render/SymbolLayer.h"

namespace quorrel {
namespace {

}  // namespace

// An unknown name returns false only after the pen and brush have been replaced, so a painter
// tried next has to set its own.
bool paintStatusSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const double side = box.width();
  // Strokes scale with the box but stay at least 1 wide: a side of 22 gives 2, while a side of 8
  // would give 0.73 and gets 1.
  const QPen stroke(color, std::max(1.0, side / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  if (name == "checkmark.shield") {
    painter.drawPolygon(symbolPolygon(box, {{0.5, 0.08}, {0.86, 0.22}, {0.8, 0.62}, {0.5, 0.92}, {0.2, 0.62}, {0.14, 0.22}}));
    painter.drawPolyline(symbolPolygon(box, {{0.34, 0.5}, {0.46, 0.62}, {0.67, 0.38}}));
  } else if (name == "exclamationmark.triangle") {
    painter.drawPolygon(symbolPolygon(box, {{0.5, 0.1}, {0.92, 0.86}, {0.08, 0.86}}));
    painter.drawLine(symbolPoint(box, 0.5, 0.38), symbolPoint(box, 0.5, 0.6));
    // A point drawn with a round-capped pen is a dot as wide as the stroke.
    painter.drawPoint(symbolPoint(box, 0.5, 0.73));
  } else if (name == "chart.xyaxis.line") {
    painter.drawPolyline(symbolPolygon(box, {{0.12, 0.1}, {0.12, 0.88}, {0.9, 0.88}}));
    painter.drawPolyline(symbolPolygon(box, {{0.22, 0.7}, {0.42, 0.46}, {0.58, 0.6}, {0.86, 0.24}}));
  } else if (name == "chart.bar.xaxis") {
    painter.drawLine(symbolPoint(box, 0.1, 0.88), symbolPoint(box, 0.9, 0.88));
    painter.setBrush(color);
    // Pairs are the left edge and top of a bar; 0.16 is its width and 0.8 its foot. The first
    // spans 0.18 to 0.34 across and 0.5 to 0.8 down.
    for (const auto& [left, top] : {std::pair{0.18, 0.5}, std::pair{0.42, 0.2}, std::pair{0.66, 0.38}}) {
      painter.drawRect(QRectF(symbolPoint(box, left, top), symbolPoint(box, left + 0.16, 0.8)));
    }
  } else if (name == "arrow.up") {
    painter.drawLine(symbolPoint(box, 0.5, 0.88), symbolPoint(box, 0.5, 0.14));
    painter.drawPolyline(symbolPolygon(box, {{0.2, 0.42}, {0.5, 0.12}, {0.8, 0.42}}));
  } else if (name == "arrow.up.forward") {
    painter.drawLine(symbolPoint(box, 0.2, 0.8), symbolPoint(box, 0.8, 0.2));
    painter.drawPolyline(symbolPolygon(box, {{0.36, 0.2}, {0.8, 0.2}, {0.8, 0.64}}));
  } else if (name == "house.fill") {
    painter.setBrush(color);
    painter.drawPolygon(symbolPolygon(box, {{0.5, 0.1}, {0.92, 0.48}, {0.8, 0.48}, {0.8, 0.9}, {0.2, 0.9},
                                            {0.2, 0.48}, {0.08, 0.48}}));
  } else if (name == "location.fill") {
    painter.setBrush(color);
    painter.drawPolygon(symbolPolygon(box, {{0.88, 0.12}, {0.52, 0.9}, {0.44, 0.56}, {0.1, 0.48}}));
  } else if (name == "line.3.horizontal") {
    for (const double y : {0.28, 0.5, 0.72}) {
      painter.drawLine(symbolPoint(box, 0.16, y), symbolPoint(box, 0.84, y));
    }
  } else if (name == "xmark.circle.fill") {
    // The cross is cut out of the disc on a layer of its own, never out of what lies behind it.
    paintSymbolLayer(painter, box, [side, &color](QPainter& layer, const QRectF& local) {
      layer.setPen(Qt::NoPen);
      layer.setBrush(color);
      layer.drawEllipse(local.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
      // Clear erases whatever the pen covers, so the black below never shows; only the line's
      // shape and width count.
      layer.setCompositionMode(QPainter::CompositionMode_Clear);
      layer.setPen(QPen(Qt::black, std::max(1.0, side / 9), Qt::SolidLine, Qt::RoundCap));
      layer.drawLine(symbolPoint(local, 0.34, 0.34), symbolPoint(local, 0.66, 0.66));
      layer.drawLine(symbolPoint(local, 0.66, 0.34), symbolPoint(local, 0.34, 0.66));
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace quorrel
