/*
 * Draws symbols from a table that maps each name to a function. Painting looks the name up, wraps
 * painter, box and colour in a small canvas and hands it to the function found; a second query
 * answers from the same table whether a name is known, without painting. The canvas converts
 * fractions of the box into painter coordinates and switches between stroking and filling. That
 * mode lives in the painter and carries over from one step to the next, so a drawing must pick the
 * mode again after a helper has changed it.
 */
#include "Quorrel/symbols/render/SourceSymbolDrawing.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include <QPainterPath>

namespace quorrel {
namespace {

// Coordinates in the drawings are fractions of the box's side.
struct SymbolCanvas {
  // Held by reference, so a canvas must not outlive its painter. It also lets the const methods
  // below, and drawings that receive a const canvas, change pen and brush.
  QPainter& painter;
  QRectF box;
  QColor color;

  // In a box at 10, 20 with sides of 40, the fractions 0.5, 0.25 give the point 30, 30.
  QPointF at(double x, double y) const { return {box.left() + x * box.width(), box.top() + y * box.height()}; }
  QRectF rect(double x, double y, double w, double h) const {
    return {at(x, y), QSizeF(w * box.width(), h * box.height())};
  }
  // The width stands for both directions in radii and line widths, so drawings keep their
  // proportions in a square box.
  double side() const { return box.width(); }
  void outline() const {
    // A side of 24 gives a line of 2; a side of 9 would give 0.75 and is raised to 1.
    painter.setPen(QPen(color, std::max(1.0, side() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
  }
  void fill() const {
    // Without a pen a filled shape keeps its exact size instead of growing by half a line width.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
  }
  void dot(double x, double y, double r) const {
    // Leaves the painter in fill mode without a pen, so lines drawn after a dot stay invisible
    // until outline() is called again.
    fill();
    painter.drawEllipse(at(x, y), r * side(), r * side());
  }
};

// `top` and `height` are fractions of the box. The light is centred in the case: 0.32 and 0.36 put
// it at 0.5. Because the light is drawn last, the painter is left in fill mode.
void drawDrive(const SymbolCanvas& c, double top, double height) {
  c.outline();
  c.painter.drawRoundedRect(c.rect(0.1, top, 0.8, height), c.side() * 0.08, c.side() * 0.08);
  c.dot(0.75, top + height / 2, 0.045);
}

// Ends in outline mode, which the folder with a plus relies on for its two extra lines.
void drawFolder(const SymbolCanvas& c) {
  c.outline();
  QPainterPath path(c.at(0.08, 0.25));
  path.lineTo(c.at(0.38, 0.25));
  path.lineTo(c.at(0.46, 0.34));
  path.lineTo(c.at(0.92, 0.34));
  path.lineTo(c.at(0.92, 0.8));
  path.lineTo(c.at(0.08, 0.8));
  path.closeSubpath();
  c.painter.drawPath(path);
}

void drawChevron(const SymbolCanvas& c, bool left) {
  c.outline();
  // The right chevron mirrors the left one about the middle: 0.32 becomes 0.68 and 0.62 becomes
  // 0.38.
  const double tip = left ? 0.32 : 0.68;
  const double back = left ? 0.62 : 0.38;
  c.painter.drawPolyline(QPolygonF{c.at(back, 0.2), c.at(tip, 0.5), c.at(back, 0.8)});
}

void drawStar(const SymbolCanvas& c) {
  c.outline();
  QPolygonF star;
  for (int point = 0; point < 10; ++point) {
    // Ten points lie 36 degrees apart, alternating between the tips at 0.42 and the notches at
    // 0.18. The first angle points straight up because y grows downwards.
    const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
    const double radius = point % 2 == 0 ? 0.42 : 0.18;
    // The centre sits at 0.53 rather than 0.5 because a star reaches 0.42 up but about 0.34 down;
    // it then spans roughly 0.11 to 0.87.
    star << c.at(0.5 + radius * std::cos(angle), 0.53 + radius * std::sin(angle));
  }
  c.painter.drawPolygon(star);
}

void drawHeart(const SymbolCanvas& c) {
  c.outline();
  QPainterPath path(c.at(0.5, 0.85));
  // The two curves mirror each other, left side first, and meet in the notch at 0.5, 0.32. The
  // second one ends where the path began, so the outline is closed.
  path.cubicTo(c.at(0.05, 0.55), c.at(0.1, 0.12), c.at(0.5, 0.32));
  path.cubicTo(c.at(0.9, 0.12), c.at(0.95, 0.55), c.at(0.5, 0.85));
  c.painter.drawPath(path);
}

using Drawing = std::function<void(const SymbolCanvas&)>;

const std::map<std::string, Drawing, std::less<>>& drawings() {
  // Built on the first call and reused afterwards. The transparent comparison lets a string_view
  // be looked up without making a string. A new symbol needs just an entry here, since painting
  // and the query both read this table.
  static const std::map<std::string, Drawing, std::less<>> table{
      {"internaldrive", [](const SymbolCanvas& c) { drawDrive(c, 0.32, 0.36); }},
      // A drive with its cable, so that it reads apart from the built-in one.
      {"externaldrive",
       [](const SymbolCanvas& c) {
         drawDrive(c, 0.4, 0.32);
         // The drive ended with its light in fill mode, so the cable needs the stroke pen again.
         c.outline();
         c.painter.drawPolyline(QPolygonF{c.at(0.3, 0.4), c.at(0.3, 0.24), c.at(0.14, 0.24), c.at(0.14, 0.1)});
       }},
      {"externaldrive.badge.questionmark",
       [](const SymbolCanvas& c) {
         drawDrive(c, 0.5, 0.3);
         c.outline();
         QPainterPath hook;
         const QRectF bow = c.rect(0.38, 0.04, 0.24, 0.2);
         hook.arcMoveTo(bow, 160);
         // The sweep ends at the bottom of the bow, 0.5, 0.24; the stem then runs down to 0.33 and
         // the dot follows at 0.42, above the drive's top at 0.5.
         hook.arcTo(bow, 160, -250);
         hook.lineTo(c.at(0.5, 0.33));
         c.painter.drawPath(hook);
         c.dot(0.5, 0.42, 0.035);
       }},
      {"server.rack",
       [](const SymbolCanvas& c) {
         // Units 0.2 high start 0.26 apart, which leaves gaps of 0.06 between them.
         for (const double top : {0.14, 0.4, 0.66}) {
           drawDrive(c, top, 0.2);
         }
       }},
      {"network",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawEllipse(c.rect(0.12, 0.12, 0.76, 0.76));
         c.painter.drawEllipse(c.rect(0.32, 0.12, 0.36, 0.76));
         c.painter.drawLine(c.at(0.12, 0.5), c.at(0.88, 0.5));
       }},
      {"folder", drawFolder},
      {"folder.badge.plus",
       [](const SymbolCanvas& c) {
         drawFolder(c);
         c.painter.drawLine(c.at(0.5, 0.45), c.at(0.5, 0.7));
         c.painter.drawLine(c.at(0.375, 0.575), c.at(0.625, 0.575));
       }},
      {"doc",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawPolygon(QPolygonF{c.at(0.2, 0.08), c.at(0.6, 0.08), c.at(0.8, 0.28), c.at(0.8, 0.92),
                                         c.at(0.2, 0.92)});
       }},
      {"film",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawRect(c.rect(0.2, 0.1, 0.6, 0.8));
         c.painter.drawLine(c.at(0.34, 0.1), c.at(0.34, 0.9));
         c.painter.drawLine(c.at(0.66, 0.1), c.at(0.66, 0.9));
       }},
      {"tv",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawRoundedRect(c.rect(0.08, 0.18, 0.84, 0.56), c.side() * 0.06, c.side() * 0.06);
         c.painter.drawLine(c.at(0.32, 0.86), c.at(0.68, 0.86));
       }},
      {"music.note",
       [](const SymbolCanvas& c) {
         c.dot(0.36, 0.74, 0.13);
         // The note's head was filled without a pen; the stem and flag need the stroke. The stem
         // at 0.48 lies just inside the head's right edge at 0.49.
         c.outline();
         c.painter.drawLine(c.at(0.48, 0.74), c.at(0.48, 0.14));
         c.painter.drawLine(c.at(0.48, 0.14), c.at(0.76, 0.26));
       }},
      {"photo",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawRoundedRect(c.rect(0.08, 0.18, 0.84, 0.64), c.side() * 0.06, c.side() * 0.06);
         c.painter.drawPolyline(QPolygonF{c.at(0.14, 0.74), c.at(0.4, 0.46), c.at(0.58, 0.64), c.at(0.7, 0.52),
                                          c.at(0.86, 0.7)});
         c.dot(0.7, 0.34, 0.06);
       }},
      {"archivebox",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawRect(c.rect(0.1, 0.16, 0.8, 0.2));
         c.painter.drawRect(c.rect(0.16, 0.36, 0.68, 0.5));
         c.painter.drawLine(c.at(0.4, 0.52), c.at(0.6, 0.52));
       }},
      {"gamecontroller",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawRoundedRect(c.rect(0.06, 0.3, 0.88, 0.42), c.side() * 0.2, c.side() * 0.2);
         c.painter.drawLine(c.at(0.22, 0.51), c.at(0.38, 0.51));
         c.painter.drawLine(c.at(0.3, 0.43), c.at(0.3, 0.59));
         c.dot(0.68, 0.46, 0.04);
         c.dot(0.76, 0.56, 0.04);
       }},
      {"book",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawPolygon(QPolygonF{c.at(0.5, 0.24), c.at(0.1, 0.16), c.at(0.1, 0.8), c.at(0.5, 0.88)});
         c.painter.drawPolygon(QPolygonF{c.at(0.5, 0.24), c.at(0.9, 0.16), c.at(0.9, 0.8), c.at(0.5, 0.88)});
       }},
      {"tray.full",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawPolyline(QPolygonF{c.at(0.1, 0.5), c.at(0.1, 0.84), c.at(0.9, 0.84), c.at(0.9, 0.5)});
         c.painter.drawPolyline(QPolygonF{c.at(0.1, 0.5), c.at(0.34, 0.5), c.at(0.4, 0.62), c.at(0.6, 0.62),
                                          c.at(0.66, 0.5), c.at(0.9, 0.5)});
         c.painter.drawLine(c.at(0.26, 0.2), c.at(0.74, 0.2));
         c.painter.drawLine(c.at(0.26, 0.34), c.at(0.74, 0.34));
       }},
      {"shippingbox",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawPolygon(QPolygonF{c.at(0.5, 0.08), c.at(0.9, 0.28), c.at(0.9, 0.74), c.at(0.5, 0.94),
                                         c.at(0.1, 0.74), c.at(0.1, 0.28)});
         // The three inner edges meet at 0.5, 0.48 and turn the six-sided outline into a box seen
         // from a corner.
         c.painter.drawPolyline(QPolygonF{c.at(0.1, 0.28), c.at(0.5, 0.48), c.at(0.9, 0.28)});
         c.painter.drawLine(c.at(0.5, 0.48), c.at(0.5, 0.94));
       }},
      {"heart", drawHeart},
      {"star", drawStar},
      {"chevron.left", [](const SymbolCanvas& c) { drawChevron(c, true); }},
      {"chevron.right", [](const SymbolCanvas& c) { drawChevron(c, false); }},
      {"exclamationmark.circle.fill",
       [](const SymbolCanvas& c) {
         c.fill();
         c.painter.drawEllipse(c.rect(0.04, 0.04, 0.92, 0.92));
         // The mark is painted in white over the disc, not cut out of it, and its line is heavier
         // than an outline's: an eighth of the side.
         c.painter.setPen(QPen(Qt::white, std::max(1.0, c.side() / 8), Qt::SolidLine, Qt::RoundCap));
         c.painter.drawLine(c.at(0.5, 0.24), c.at(0.5, 0.56));
         c.painter.drawPoint(c.at(0.5, 0.75));
       }},
      {"face.smiling",
       [](const SymbolCanvas& c) {
         c.outline();
         c.painter.drawEllipse(c.rect(0.08, 0.08, 0.84, 0.84));
         // In sixteenths of a degree, counter-clockwise from three o'clock, 200 to 340 degrees is
         // the lower part of the ellipse, hence a smile.
         c.painter.drawArc(c.rect(0.28, 0.3, 0.44, 0.42), 200 * 16, 140 * 16);
         c.dot(0.37, 0.4, 0.045);
         c.dot(0.63, 0.4, 0.045);
       }},
      {"arrow.counterclockwise",
       [](const SymbolCanvas& c) {
         c.outline();
         // Runs counter-clockwise from 120 degrees through 280 to 40, leaving a gap of 80 degrees
         // at the top. The arrowhead's middle point lies close to the arc's start.
         c.painter.drawArc(c.rect(0.14, 0.14, 0.72, 0.72), 120 * 16, 280 * 16);
         c.painter.drawPolyline(QPolygonF{c.at(0.14, 0.14), c.at(0.3, 0.2), c.at(0.22, 0.36)});
       }},
  };
  return table;
}

}  // namespace

bool paintSourceSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const auto& table = drawings();
  const auto drawing = table.find(name);
  // An unknown name returns before the painter is touched. After a drawing, its pen, brush and
  // antialiasing stay as the drawing left them.
  if (drawing == table.end()) {
    return false;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  drawing->second(SymbolCanvas{painter, box, color});
  return true;
}

bool drawsSourceSymbol(std::string_view name) { return drawings().contains(name); }

}  // namespace quorrel
