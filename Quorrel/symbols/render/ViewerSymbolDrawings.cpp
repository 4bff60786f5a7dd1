/*
 * Draws a toolbar symbol chosen by name, as strokes and filled shapes placed in fractions of the
 * box, so one set of numbers serves small and large boxes. paintViewerSymbol sets a pen scaled to
 * the box, then a chain of name comparisons picks the drawing; the grid and filter-line helpers
 * rely on that pen being set already. The pen and brush are not put back afterwards, so a caller
 * that goes on painting must set its own or save the painter's state first.
 */
#include "Quorrel/symbols/render/ViewerSymbolDrawings.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quorrel {
namespace {

// A point of the box in fractions of its side.
QPointF at(const QRectF& box, double x, double y) {
  return {box.left() + box.width() * x, box.top() + box.height() * y};
}

// The rectangle with its top left corner at (x, y), sized in fractions too: part(box, 0.1, 0.1,
// 0.8, 0.8) leaves a tenth of the box free on each side.
QRectF part(const QRectF& box, double x, double y, double width, double height) {
  return {at(box, x, y), QSizeF(box.width() * width, box.height() * height)};
}

void drawGrid(QPainter& painter, const QRectF& box, int cells, bool filled) {
  const double gap = 0.08;
  // What 0.8 of the side leaves after the gaps, shared among the cells. Two cells get (0.8 - 0.08)
  // / 2 = 0.36 and start at 0.1 and 0.54, so the grid ends at 0.9; three get about 0.213.
  const double cell = (0.8 - gap * (cells - 1)) / cells;
  for (int row = 0; row < cells; ++row) {
    for (int column = 0; column < cells; ++column) {
      const QRectF square = part(box, 0.1 + column * (cell + gap), 0.1 + row * (cell + gap), cell, cell);
      // The brush is off, so the filled grid takes its colour from the pen.
      filled ? painter.fillRect(square, painter.pen().color()) : painter.drawRect(square);
    }
  }
}

// Three centred lines, shorter going down: 0.4, 0.28 and 0.12 of the side.
void drawFilterLines(QPainter& painter, const QRectF& box) {
  painter.drawLine(at(box, 0.3, 0.36), at(box, 0.7, 0.36));
  painter.drawLine(at(box, 0.36, 0.5), at(box, 0.64, 0.5));
  painter.drawLine(at(box, 0.44, 0.64), at(box, 0.56, 0.64));
}

}  // namespace

bool paintViewerSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const double side = box.width();
  // A twelfth of the side, but at least 1: a 24-unit box gets a width of 2, a 10-unit box 1. The
  // round cap also makes drawPoint leave a round dot, which the list and info symbols use.
  painter.setPen(QPen(color, std::max(1.0, side / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const QRectF ring = part(box, 0.1, 0.1, 0.8, 0.8);
  if (name == "square.grid.2x2" || name == "square.grid.3x3" || name == "square.grid.3x3.fill") {
    drawGrid(painter, box, name == "square.grid.2x2" ? 2 : 3, name == "square.grid.3x3.fill");
  } else if (name == "circle.dashed" || name == "circle.dotted") {
    // Copies the pen to keep its colour and width; Qt measures dashes in pen widths, so they scale
    // with the box.
    QPen dashed = painter.pen();
    dashed.setStyle(name == "circle.dashed" ? Qt::DashLine : Qt::DotLine);
    painter.setPen(dashed);
    painter.drawEllipse(ring);
  } else if (name == "list.number") {
    for (int line = 0; line < 3; ++line) {
      const double y = 0.25 + line * 0.25;
      painter.drawPoint(at(box, 0.18, y));
      painter.drawLine(at(box, 0.35, y), at(box, 0.85, y));
    }
  } else if (name == "rectangle.split.3x1.fill") {
    for (int column = 0; column < 3; ++column) {
      painter.fillRect(part(box, 0.1 + column * 0.28, 0.2, 0.22, 0.6), color);
    }
  } else if (name == "chart.line.uptrend.xyaxis") {
    painter.drawPolyline(QPolygonF{at(box, 0.12, 0.12), at(box, 0.12, 0.88), at(box, 0.88, 0.88)});
    painter.drawPolyline(QPolygonF{at(box, 0.25, 0.7), at(box, 0.45, 0.5), at(box, 0.6, 0.6), at(box, 0.85, 0.25)});
  } else if (name == "stop.circle") {
    painter.drawEllipse(ring);
    painter.fillRect(part(box, 0.36, 0.36, 0.28, 0.28), color);
  } else if (name == "info.circle") {
    painter.drawEllipse(ring);
    painter.drawLine(at(box, 0.5, 0.45), at(box, 0.5, 0.72));
    painter.drawPoint(at(box, 0.5, 0.3));
  } else if (name == "chart.bar.xaxis" || name == "chart.bar.fill") {
    const double heights[] = {0.35, 0.6, 0.45};
    for (int bar = 0; bar < 3; ++bar) {
      // Subtracting the height from 0.82 stands the bars on one level: the 0.6 bar runs from 0.22
      // to 0.82, just above the axis at 0.88.
      const QRectF column = part(box, 0.16 + bar * 0.26, 0.82 - heights[bar], 0.16, heights[bar]);
      name == "chart.bar.fill" ? painter.fillRect(column, color) : painter.drawRect(column);
    }
    painter.drawLine(at(box, 0.08, 0.88), at(box, 0.92, 0.88));
  } else if (name == "chart.dots.scatter") {
    // A wider pen, since its width is the diameter of the dots.
    painter.setPen(QPen(color, side / 6, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF dot : {at(box, 0.25, 0.7), at(box, 0.45, 0.4), at(box, 0.7, 0.6), at(box, 0.75, 0.25)}) {
      painter.drawPoint(dot);
    }
  } else if (name == "doc.on.doc" || name == "doc.on.doc.fill") {
    painter.drawRoundedRect(part(box, 0.15, 0.1, 0.5, 0.6), side * 0.06, side * 0.06);
    // The brush goes on after the back page is drawn, so only the front page is filled and covers
    // the overlap.
    if (name == "doc.on.doc.fill") {
      painter.setBrush(color);
    }
    painter.drawRoundedRect(part(box, 0.35, 0.3, 0.5, 0.6), side * 0.06, side * 0.06);
  } else if (name == "line.3.horizontal.decrease.circle" || name == "line.3.horizontal.decrease.circle.fill" ||
             name == "line.3.horizontal.decrease.circle.badge.xmark") {
    painter.drawEllipse(ring);
    drawFilterLines(painter, box);
    if (name.ends_with("badge.xmark")) {
      painter.drawLine(at(box, 0.7, 0.7), at(box, 0.92, 0.92));
      painter.drawLine(at(box, 0.92, 0.7), at(box, 0.7, 0.92));
    } else if (name.ends_with(".fill")) {
      painter.drawEllipse(part(box, 0.22, 0.22, 0.56, 0.56));
    }
  } else if (name == "clock") {
    painter.drawEllipse(ring);
    painter.drawPolyline(QPolygonF{at(box, 0.5, 0.26), at(box, 0.5, 0.5), at(box, 0.68, 0.6)});
  } else if (name == "magnifyingglass") {
    painter.drawEllipse(part(box, 0.14, 0.14, 0.5, 0.5));
    painter.drawLine(at(box, 0.56, 0.56), at(box, 0.86, 0.86));
  } else if (name == "flag.checkered") {
    painter.drawLine(at(box, 0.2, 0.1), at(box, 0.2, 0.92));
    const QRectF cloth = part(box, 0.2, 0.12, 0.64, 0.44);
    painter.drawRect(cloth);
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 4; ++column) {
        // Fills columns 0 and 2 of the upper row and 1 and 3 of the lower.
        if ((row + column) % 2 == 0) {
          painter.fillRect(part(box, 0.2 + column * 0.16, 0.12 + row * 0.22, 0.16, 0.22), color);
        }
      }
    }
  } else if (name == "magnifyingglass.circle.fill") {
    painter.drawEllipse(ring);
    painter.drawEllipse(part(box, 0.28, 0.28, 0.3, 0.3));
    painter.drawLine(at(box, 0.54, 0.54), at(box, 0.72, 0.72));
  } else if (name == "paintpalette") {
    painter.drawEllipse(ring);
    for (const QPointF dot : {at(box, 0.35, 0.35), at(box, 0.6, 0.3), at(box, 0.7, 0.55)}) {
      painter.drawEllipse(dot, side * 0.05, side * 0.05);
    }
  } else if (name == "eye" || name == "eye.slash") {
    QPainterPath lid;
    lid.moveTo(at(box, 0.08, 0.5));
    // This curve gets only halfway to its control point, so the lids peak at 0.3 and 0.7, leaving
    // room for the pupil from 0.38 to 0.62.
    lid.quadTo(at(box, 0.5, 0.1), at(box, 0.92, 0.5));
    lid.quadTo(at(box, 0.5, 0.9), at(box, 0.08, 0.5));
    painter.drawPath(lid);
    painter.drawEllipse(at(box, 0.5, 0.5), side * 0.12, side * 0.12);
    if (name == "eye.slash") {
      painter.drawLine(at(box, 0.15, 0.15), at(box, 0.85, 0.85));
    }
  } else if (name == "finder") {
    // A file manager's window: its side bar and a folder's rows.
    painter.drawRoundedRect(part(box, 0.1, 0.16, 0.8, 0.68), side * 0.08, side * 0.08);
    painter.drawLine(at(box, 0.38, 0.16), at(box, 0.38, 0.84));
    for (const double row : {0.36, 0.5, 0.64}) {
      painter.drawLine(at(box, 0.48, row), at(box, 0.8, row));
    }
  } else if (name == "arrow.up.forward.app") {
    painter.drawRoundedRect(part(box, 0.12, 0.12, 0.76, 0.76), side * 0.14, side * 0.14);
    painter.drawLine(at(box, 0.36, 0.64), at(box, 0.66, 0.34));
    painter.drawPolyline(QPolygonF{at(box, 0.42, 0.34), at(box, 0.66, 0.34), at(box, 0.66, 0.58)});
  } else if (name == "chevron.down") {
    painter.drawPolyline(QPolygonF{at(box, 0.22, 0.36), at(box, 0.5, 0.64), at(box, 0.78, 0.36)});
  } else {
    // Nothing has been drawn, though the pen and brush have changed. A new branch above needs its
    // name in viewerSymbolNames too, as nothing ties the two together.
    return false;
  }
  return true;
}

}  // namespace quorrel
