/*
 * Draws settings symbols by name straight onto the caller's painter, mostly as strokes. A pen in
 * the given colour and an empty brush are set first, and each branch starts from that state and
 * changes it where it needs a fill. One symbol goes through a separate layer because it erases
 * parts of itself. Pen and brush stay changed on return, also when the name is not known, and
 * antialiasing is left to the caller.
 */
#include "Quorrel/symbols/render/SettingsSymbolDrawings.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "Quorrel/symbols/render/SymbolGeometry.h"
#include "Quorrel/symbols/render/SymbolLayer.h"

namespace quorrel {
namespace {

// A cog of eight teeth round a hole, centred at `centre` with outer radius `radius`.
void paintCog(QPainter& painter, QPointF centre, double radius) {
  QPolygonF outline;
  constexpr int teeth = 8;
  // Each tooth takes four steps of 11.25 degrees, two on the outer radius and two on the inner one
  // at 0.74 of it. Steps 0 and 1 form the first tip, 2 and 3 the gap after it, and 32 steps close
  // the circle.
  for (int step = 0; step < teeth * 4; ++step) {
    const double angle = 2 * std::numbers::pi * step / (teeth * 4);
    const double reach = (step % 4 < 2) ? radius : radius * 0.74;
    outline << centre + QPointF(std::cos(angle), std::sin(angle)) * reach;
  }
  painter.drawPolygon(outline);
  // The hole is a second outline, not a cut-out, so the brush must be empty when a cog is drawn; a
  // filled one would hide it.
  painter.drawEllipse(centre, radius * 0.3, radius * 0.3);
}

}  // namespace

bool paintSettingsSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const double side = box.width();
  // Line width follows the box, with 1 as the lower limit: a side of 22 gives 2, while a side of 8
  // is raised from 0.73 to 1.
  const QPen stroke(color, std::max(1.0, side / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  if (name == "gearshape") {
    paintCog(painter, box.center(), side * 0.44);
  } else if (name == "gearshape.2") {
    // The centres are about 0.52 apart and the radii add up to 0.56, so the two cogs reach
    // slightly into each other's circle.
    paintCog(painter, symbolPoint(box, 0.38, 0.4), side * 0.34);
    paintCog(painter, symbolPoint(box, 0.76, 0.76), side * 0.22);
  } else if (name == "square.grid.2x2") {
    for (const double x : {0.1, 0.56}) {
      for (const double y : {0.1, 0.56}) {
        // Tiles of 0.34 starting at 0.1 and 0.56 end at 0.44 and 0.9, which leaves a gap of 0.12
        // and equal margins.
        painter.drawRoundedRect(QRectF(symbolPoint(box, x, y), QSizeF(side * 0.34, side * 0.34)), side * 0.06,
                                side * 0.06);
      }
    }
  } else if (name == "chart.line.uptrend.xyaxis") {
    painter.drawPolyline(symbolPolygon(box, {{0.1, 0.1}, {0.1, 0.9}, {0.92, 0.9}}));
    painter.drawPolyline(symbolPolygon(box, {{0.22, 0.72}, {0.44, 0.5}, {0.6, 0.6}, {0.88, 0.22}}));
  } else if (name == "memorychip") {
    painter.drawRoundedRect(QRectF(symbolPoint(box, 0.22, 0.22), QSizeF(side * 0.56, side * 0.56)), side * 0.06,
                            side * 0.06);
    // Each offset places four pins, one per side. They run from 0.04 to 0.2 and from 0.8 to 0.96,
    // stopping just short of the chip's edges at 0.22 and 0.78.
    for (const double along : {0.36, 0.5, 0.64}) {
      painter.drawLine(symbolPoint(box, along, 0.04), symbolPoint(box, along, 0.2));
      painter.drawLine(symbolPoint(box, along, 0.8), symbolPoint(box, along, 0.96));
      painter.drawLine(symbolPoint(box, 0.04, along), symbolPoint(box, 0.2, along));
      painter.drawLine(symbolPoint(box, 0.8, along), symbolPoint(box, 0.96, along));
    }
  } else if (name == "metronome") {
    painter.drawPolygon(symbolPolygon(box, {{0.36, 0.08}, {0.64, 0.08}, {0.86, 0.92}, {0.14, 0.92}}));
    painter.drawLine(symbolPoint(box, 0.5, 0.74), symbolPoint(box, 0.76, 0.24));
  } else if (name == "minus.circle") {
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    painter.drawLine(symbolPoint(box, 0.3, 0.5), symbolPoint(box, 0.7, 0.5));
  } else if (name == "arrow.up.arrow.down.square") {
    painter.drawRoundedRect(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08), side * 0.12, side * 0.12);
    painter.drawLine(symbolPoint(box, 0.38, 0.72), symbolPoint(box, 0.38, 0.28));
    painter.drawPolyline(symbolPolygon(box, {{0.26, 0.4}, {0.38, 0.28}, {0.5, 0.4}}));
    painter.drawLine(symbolPoint(box, 0.62, 0.28), symbolPoint(box, 0.62, 0.72));
    painter.drawPolyline(symbolPolygon(box, {{0.5, 0.6}, {0.62, 0.72}, {0.74, 0.6}}));
  } else if (name == "arrow.trianglehead.2.clockwise") {
    const QRectF ring = box.adjusted(side * 0.14, side * 0.14, -side * 0.14, -side * 0.14);
    // Arc angles are given in sixteenths of a degree. The arcs cover 20 to 160 and 200 to 340
    // degrees, leaving gaps of 40 degrees at the right and the left for the arrowheads.
    painter.drawArc(ring, 20 * 16, 140 * 16);
    painter.drawArc(ring, 200 * 16, 140 * 16);
    painter.drawPolyline(symbolPolygon(box, {{0.7, 0.1}, {0.84, 0.3}, {0.62, 0.34}}));
    // This head is the other one turned by half a circle: each point x, y becomes 1 - x, 1 - y.
    // Change both together.
    painter.drawPolyline(symbolPolygon(box, {{0.3, 0.9}, {0.16, 0.7}, {0.38, 0.66}}));
  } else if (name == "paintpalette") {
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.14, -side * 0.08, -side * 0.14));
    painter.setBrush(color);
    for (const auto& [x, y] : {std::pair{0.32, 0.38}, std::pair{0.52, 0.3}, std::pair{0.7, 0.42}}) {
      painter.drawEllipse(symbolPoint(box, x, y), side * 0.05, side * 0.05);
    }
    // The dabs of paint are filled, but the thumb hole is an outline, so the brush has to be
    // emptied between them.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(symbolPoint(box, 0.4, 0.66), side * 0.08, side * 0.08);
  } else if (name == "plus" || name == "minus") {
    // The minus bar is shared; the plus adds the upright to it.
    painter.drawLine(symbolPoint(box, 0.18, 0.5), symbolPoint(box, 0.82, 0.5));
    if (name == "plus") {
      painter.drawLine(symbolPoint(box, 0.5, 0.18), symbolPoint(box, 0.5, 0.82));
    }
  } else if (name == "trash") {
    painter.drawLine(symbolPoint(box, 0.14, 0.24), symbolPoint(box, 0.86, 0.24));
    painter.drawPolyline(symbolPolygon(box, {{0.38, 0.24}, {0.4, 0.1}, {0.6, 0.1}, {0.62, 0.24}}));
    painter.drawPolygon(symbolPolygon(box, {{0.24, 0.24}, {0.3, 0.9}, {0.7, 0.9}, {0.76, 0.24}}));
    painter.drawLine(symbolPoint(box, 0.44, 0.4), symbolPoint(box, 0.44, 0.74));
    painter.drawLine(symbolPoint(box, 0.56, 0.4), symbolPoint(box, 0.56, 0.74));
  } else if (name == "shield") {
    QPainterPath outline(symbolPoint(box, 0.5, 0.08));
    outline.lineTo(symbolPoint(box, 0.84, 0.2));
    // The right side curves down to the tip and the next curve mirrors it, with 0.84 turned into
    // 0.16 and 0.7 into 0.3. Closing the path draws the last edge, from the upper left corner back
    // to the top.
    outline.cubicTo(symbolPoint(box, 0.84, 0.6), symbolPoint(box, 0.7, 0.8), symbolPoint(box, 0.5, 0.92));
    outline.cubicTo(symbolPoint(box, 0.3, 0.8), symbolPoint(box, 0.16, 0.6), symbolPoint(box, 0.16, 0.2));
    outline.closeSubpath();
    painter.drawPath(outline);
  } else if (name == "lock.open") {
    // The shackle swung up and open on its left leg.
    QPainterPath shackle(symbolPoint(box, 0.3, 0.46));
    shackle.lineTo(symbolPoint(box, 0.3, 0.26));
    shackle.arcTo(QRectF(symbolPoint(box, 0.3, 0.06), QSizeF(side * 0.4, side * 0.4)), 180, -180);
    // The right leg ends at 0.32, well above the body's top edge at 0.46, while the left leg
    // started on that edge. This gap is what makes the lock look open.
    shackle.lineTo(symbolPoint(box, 0.7, 0.32));
    painter.drawPath(shackle);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(symbolPoint(box, 0.14, 0.46), QSizeF(side * 0.56, side * 0.44)), side * 0.08,
                            side * 0.08);
  } else if (name == "pause.circle.fill") {
    // The bars are cut out of the disc, so they show the background in light and dark alike.
    paintSymbolLayer(painter, box, [side, &color](QPainter& cut, const QRectF& local) {
      // Without a pen the disc and the bars keep their exact size, so the bars cover 0.34 to 0.44
      // and 0.56 to 0.66, evenly about the middle.
      cut.setPen(Qt::NoPen);
      cut.setBrush(color);
      cut.drawEllipse(local.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
      // This mode wipes whatever it covers, whatever the brush colour. It has to follow the disc,
      // and on the caller's painter it would erase the background too.
      cut.setCompositionMode(QPainter::CompositionMode_Clear);
      for (const double x : {0.34, 0.56}) {
        cut.drawRoundedRect(QRectF(symbolPoint(local, x, 0.3), QSizeF(side * 0.1, side * 0.4)), side * 0.03,
                            side * 0.03);
      }
    });
  } else if (name == "questionmark.diamond") {
    painter.drawPolygon(symbolPolygon(box, {{0.5, 0.04}, {0.96, 0.5}, {0.5, 0.96}, {0.04, 0.5}}));
    QPainterPath hook;
    const QRectF bow(symbolPoint(box, 0.38, 0.26), QSizeF(side * 0.24, side * 0.2));
    // Moving to the arc's start first keeps the path from drawing a line there from its origin.
    // The sweep from 160 by -250 ends at -90 degrees, the bottom of the bow at 0.5, 0.46, so the
    // stem continues straight down.
    hook.arcMoveTo(bow, 160);
    hook.arcTo(bow, 160, -250);
    hook.lineTo(symbolPoint(box, 0.5, 0.58));
    painter.drawPath(hook);
    // The round cap turns this point into a dot as wide as the stroke.
    painter.drawPoint(symbolPoint(box, 0.5, 0.72));
  } else if (name == "tree.fill") {
    painter.setBrush(color);
    // The trunk starts at 0.6 and the crown reaches down to 0.66, so the two overlap and leave no
    // seam.
    painter.drawRect(QRectF(symbolPoint(box, 0.44, 0.6), QSizeF(side * 0.12, side * 0.32)));
    painter.drawEllipse(QRectF(symbolPoint(box, 0.18, 0.06), QSizeF(side * 0.64, side * 0.6)));
  } else if (name == "control") {
    // The Ctrl key's caret on a key cap.
    painter.drawRoundedRect(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08), side * 0.16,
                            side * 0.16);
    painter.drawPolyline(symbolPolygon(box, {{0.3, 0.6}, {0.5, 0.36}, {0.7, 0.6}}));
  } else if (name == "arrow.down") {
    painter.drawLine(symbolPoint(box, 0.5, 0.12), symbolPoint(box, 0.5, 0.86));
    painter.drawPolyline(symbolPolygon(box, {{0.2, 0.58}, {0.5, 0.88}, {0.8, 0.58}}));
  } else {
    return false;
  }
  return true;
}

}  // namespace quorrel
