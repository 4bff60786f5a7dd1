/*
 * Draws the change log symbols as vectors from shared parts: a glyph on a filled disc, circling
 * arrows and a clock face. The entry function checks the name, sets the pen and picks the parts,
 * which draw with whatever pen and brush they find on the painter.
 */
#include "Quorrel/symbols/render/ChangeLogSymbolDrawings.h"

#include <QPainterPath>

#include <algorithm>

#include "Quorrel/symbols/render/SymbolGeometry.h"

namespace quorrel {
namespace {

// Relies on the caller for a contrasting pen and an empty brush.
void drawKindGlyph(QPainter& painter, std::string_view name, const QRectF& box) {
  const auto p = [&box](double x, double y) { return symbolPoint(box, x, y); };
  if (name == "plus.circle.fill") {
    painter.drawLine(p(0.3, 0.5), p(0.7, 0.5));
    painter.drawLine(p(0.5, 0.3), p(0.5, 0.7));
  } else if (name == "minus.circle.fill") {
    painter.drawLine(p(0.3, 0.5), p(0.7, 0.5));
  } else if (name == "arrow.up.circle.fill") {
    painter.drawLine(p(0.5, 0.7), p(0.5, 0.3));
    painter.drawPolyline(QPolygonF{p(0.34, 0.46), p(0.5, 0.3), p(0.66, 0.46)});
  } else if (name == "equal.circle.fill") {
    painter.drawLine(p(0.32, 0.42), p(0.68, 0.42));
    painter.drawLine(p(0.32, 0.58), p(0.68, 0.58));
  } else if (name == "pencil.circle.fill") {
    painter.drawLine(p(0.34, 0.66), p(0.64, 0.36));
    painter.drawLine(p(0.3, 0.7), p(0.38, 0.7));
  } else {
    // Any other name on a disc gets two opposite arrows, the upper to the right and the lower to
    // the left.
    painter.drawLine(p(0.3, 0.4), p(0.7, 0.4));
    painter.drawPolyline(QPolygonF{p(0.6, 0.3), p(0.7, 0.4), p(0.6, 0.5)});
    painter.drawLine(p(0.3, 0.6), p(0.7, 0.6));
    painter.drawPolyline(QPolygonF{p(0.4, 0.5), p(0.3, 0.6), p(0.4, 0.7)});
  }
}

// Angles run counter-clockwise from three o'clock. The upper arc goes from 20 to 160 degrees and
// the lower from 200 to 340, or to 320 when it has no head. The heads sit where the arcs end, at
// the left pointing down and at the right pointing up.
void drawCircleArrows(QPainter& painter, const QRectF& ring, bool twoArrows) {
  const double side = ring.width();
  painter.drawArc(ring, 20 * 16, 140 * 16);
  painter.drawArc(ring, 200 * 16, twoArrows ? 140 * 16 : 120 * 16);
  const QPointF tip = symbolPoint(ring, 0.03, 0.35);
  painter.drawPolyline(QPolygonF{tip + QPointF(-side * 0.12, -side * 0.12), tip, tip + QPointF(side * 0.12, -side * 0.1)});
  if (twoArrows) {
    const QPointF back = symbolPoint(ring, 0.97, 0.65);
    painter.drawPolyline(
        QPolygonF{back + QPointF(side * 0.12, side * 0.12), back, back + QPointF(-side * 0.12, side * 0.1)});
  }
}

void drawClockFace(QPainter& painter, const QRectF& face) {
  painter.drawEllipse(face);
  const QPointF centre = face.center();
  // One line makes both hands: from near the top to the centre, then a shorter one to the right.
  painter.drawPolyline(QPolygonF{{centre.x(), face.top() + face.height() * 0.22},
                                 centre,
                                 {centre.x() + face.width() * 0.22, centre.y()}});
}

}  // namespace

bool paintChangeLogSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  // Checked before the painter is touched, so an unknown name leaves it as it was. A listed name
  // without a branch of its own below ends up as the stopwatch.
  if (std::ranges::find(changeLogSymbolNames, name) == changeLogSymbolNames.end()) {
    return false;
  }
  const double side = box.width();
  const auto p = [&box](double x, double y) { return symbolPoint(box, x, y); };
  QPen stroke(color, std::max(1.0, side / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  const QRectF ring(p(0.08, 0.08), QSizeF(side * 0.84, side * 0.84));
  if (name.ends_with(".circle.fill")) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(ring);
    // The glyph is white whatever colour the disc has.
    stroke.setColor(Qt::white);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    drawKindGlyph(painter, name, box);
  } else if (name == "arrow.triangle.2.circlepath") {
    // The heads reach 0.09 of the ring's side beyond it, so the ring is inset: 0.16 - 0.68 * 0.09
    // leaves about 0.1 of the box free.
    drawCircleArrows(painter, QRectF(p(0.16, 0.16), QSizeF(side * 0.68, side * 0.68)), true);
  } else if (name == "exclamationmark.arrow.triangle.2.circlepath") {
    drawCircleArrows(painter, QRectF(p(0.1, 0.1), QSizeF(side * 0.8, side * 0.8)), true);
    painter.drawLine(p(0.5, 0.34), p(0.5, 0.54));
    // With round caps a point becomes a dot as wide as the pen.
    painter.drawPoint(p(0.5, 0.67));
  } else if (name == "clock.arrow.circlepath") {
    drawCircleArrows(painter, ring, false);
    drawClockFace(painter, QRectF(p(0.32, 0.32), QSizeF(side * 0.36, side * 0.36)));
  } else if (name == "clock.badge.exclamationmark") {
    // The face ends at 0.68 of the width, which leaves room for the exclamation mark at 0.84.
    drawClockFace(painter, QRectF(p(0.06, 0.14), QSizeF(side * 0.62, side * 0.62)));
    painter.drawLine(p(0.84, 0.5), p(0.84, 0.72));
    painter.drawPoint(p(0.84, 0.86));
  } else if (name == "waveform.path.ecg") {
    painter.drawPolyline(QPolygonF{p(0.06, 0.5), p(0.3, 0.5), p(0.4, 0.2), p(0.55, 0.8), p(0.65, 0.5), p(0.94, 0.5)});
  } else {
    // "stopwatch"
    drawClockFace(painter, QRectF(p(0.16, 0.22), QSizeF(side * 0.68, side * 0.68)));
    painter.drawLine(p(0.42, 0.08), p(0.58, 0.08));
    painter.drawLine(p(0.5, 0.08), p(0.5, 0.22));
  }
  return true;
}

}  // namespace quorrel
