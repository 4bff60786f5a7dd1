/*
 * Draws symbols for searching and for kinds of files, with details erased from filled shapes
 * instead of painted in a second colour. The entry point checks the name against the list in the
 * header, opens a layer, sets its pen and brush, and then offers the name to four group painters
 * until one accepts it. The helpers take colour and line width from the layer's pen, so that pen
 * must be set before any of them runs. Erasing works on what the layer already holds, which makes
 * the order of the drawing calls matter.
 */
#include "Quorrel/symbols/render/SearchSymbolDrawings.h"

#include <QPainterPath>

#include <algorithm>
#include <functional>

#include "Quorrel/symbols/render/SymbolGeometry.h"
#include "Quorrel/symbols/render/SymbolLayer.h"

namespace quorrel {
namespace {

QRectF searchRect(const QRectF& box, double x, double y, double width, double height) {
  return {symbolPoint(box, x, y), QSizeF(box.width() * width, box.height() * height)};
}

// Strokes drawn over a filled shape are cut out of it, so they read in any palette.
void searchCutOut(QPainter& painter, const std::function<void()>& draw) {
  // Composition mode, pen and brush all change below; without the matching restore, later drawing
  // on this painter would go on erasing.
  painter.save();
  // This mode removes what is already there in proportion to the alpha of what is drawn. Opaque
  // black therefore erases fully even if the symbol's own colour is translucent, while the copied
  // pen keeps its width and round caps.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  QPen pen = painter.pen();
  pen.setColor(Qt::black);
  painter.setPen(pen);
  painter.setBrush(Qt::black);
  draw();
  painter.restore();
}

// `width` is the page's share of the box, counted from 0.1: the plain calendar passes 0.8, the
// badged ones 0.7. Lines and page use the painter's current pen and brush.
void searchDrawCalendar(QPainter& painter, const QRectF& box, double width) {
  const QRectF page = searchRect(box, 0.1, 0.16, width, 0.74);
  painter.drawRoundedRect(page, box.width() * 0.08, box.width() * 0.08);
  painter.drawLine(QPointF(page.left(), box.top() + box.height() * 0.36),
                   QPointF(page.right(), box.top() + box.height() * 0.36));
  // The rings sit three tenths of the page in from either side: a width of 0.8 puts them at 0.34
  // and 0.66, a width of 0.7 at 0.31 and 0.59.
  const double ringX = width * 0.3;
  for (const double x : {0.1 + ringX, 0.1 + width - ringX}) {
    painter.drawLine(symbolPoint(box, x, 0.08), symbolPoint(box, x, 0.24));
  }
}

// The badge sits in the lower right corner over a cut-out ring.
QRectF searchBadgeRect(const QRectF& box) { return searchRect(box, 0.5, 0.5, 0.48, 0.48); }

// The margin of 2 is in painter units, not a fraction of the box, and the erasing pen adds half
// its width. In a box 44 wide the pen is 4, so 4 units beyond the badge's edge are cleared; the
// badge's own stroke takes back 2 and leaves a gap of 2.
void searchClearBadgeGround(QPainter& painter, const QRectF& box) {
  searchCutOut(painter, [&] { painter.drawEllipse(searchBadgeRect(box).adjusted(-2, -2, 2, 2)); });
}

void searchDrawFolder(QPainter& painter, const QRectF& box, bool filled) {
  // The fill colour is read from the pen, so the pen must carry the symbol's colour at this point.
  painter.setBrush(filled ? painter.pen().color() : Qt::NoBrush);
  painter.drawPolygon(symbolPolygon(box, {{0.08, 0.22}, {0.38, 0.22}, {0.46, 0.32}, {0.92, 0.32}, {0.92, 0.84},
                                          {0.08, 0.84}}));
  painter.setBrush(Qt::NoBrush);
}

// Uses whatever pen and mode are current, so the same arrow serves as a stroke on the open circle
// and as a cut-out in the filled one.
void searchDrawDownArrow(QPainter& painter, const QRectF& box) {
  painter.drawLine(symbolPoint(box, 0.5, 0.28), symbolPoint(box, 0.5, 0.72));
  painter.drawPolyline(symbolPolygon(box, {{0.32, 0.54}, {0.5, 0.72}, {0.68, 0.54}}));
}

void searchDrawBookmark(QPainter& painter, const QRectF& box, bool filled) {
  painter.setBrush(filled ? painter.pen().color() : Qt::NoBrush);
  painter.drawPolygon(symbolPolygon(box, {{0.26, 0.08}, {0.74, 0.08}, {0.74, 0.92}, {0.5, 0.72}, {0.26, 0.92}}));
  // The empty brush is put back so that shapes drawn next stay outlines.
  painter.setBrush(Qt::NoBrush);
}

void searchDrawMagnifier(QPainter& painter, const QRectF& box) {
  painter.drawEllipse(searchRect(box, 0.1, 0.1, 0.56, 0.56));
  painter.drawLine(symbolPoint(box, 0.58, 0.58), symbolPoint(box, 0.9, 0.9));
}

// Like the other group painters, this draws nothing and returns false for a foreign name, which
// lets the next group try.
bool searchPaintCalendars(QPainter& painter, std::string_view name, const QRectF& box) {
  if (name == "calendar") {
    searchDrawCalendar(painter, box, 0.8);
    return true;
  }
  if (name == "calendar.badge.clock" || name == "calendar.badge.exclamationmark") {
    searchDrawCalendar(painter, box, 0.7);
    // The ground is cleared after the page and before the badge; in any other order the page would
    // show through or the badge would be erased.
    searchClearBadgeGround(painter, box);
    const QRectF badge = searchBadgeRect(box);
    painter.drawEllipse(badge);
    const QPointF centre = badge.center();
    const double side = badge.width();
    if (name == "calendar.badge.clock") {
      // One polyline through the centre makes both hands, the longer pointing up and the shorter
      // to the right: three o'clock.
      painter.drawPolyline(QPolygonF({QPointF(centre.x(), centre.y() - side * 0.28), centre,
                                      QPointF(centre.x() + side * 0.22, centre.y())}));
    } else {
      painter.drawLine(QPointF(centre.x(), centre.y() - side * 0.26), QPointF(centre.x(), centre.y() + side * 0.06));
      // A point drawn with a round-capped pen is a disc as wide as the pen, which makes the dot of
      // the exclamation mark.
      painter.drawPoint(QPointF(centre.x(), centre.y() + side * 0.24));
    }
    return true;
  }
  return false;
}

bool searchPaintFolders(QPainter& painter, std::string_view name, const QRectF& box) {
  if (name == "folder.fill") {
    searchDrawFolder(painter, box, true);
  } else if (name == "folder.fill.badge.plus") {
    searchDrawFolder(painter, box, true);
    searchCutOut(painter, [&] {
      painter.drawLine(symbolPoint(box, 0.5, 0.44), symbolPoint(box, 0.5, 0.74));
      painter.drawLine(symbolPoint(box, 0.35, 0.59), symbolPoint(box, 0.65, 0.59));
    });
  } else if (name == "arrow.up.folder.fill") {
    searchDrawFolder(painter, box, true);
    searchCutOut(painter, [&] {
      painter.drawLine(symbolPoint(box, 0.5, 0.76), symbolPoint(box, 0.5, 0.44));
      painter.drawPolyline(symbolPolygon(box, {{0.36, 0.56}, {0.5, 0.42}, {0.64, 0.56}}));
    });
  } else {
    return false;
  }
  return true;
}

bool searchPaintBoxes(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const double side = box.width();
  if (name == "square.stack.3d.up.fill") {
    painter.setBrush(color);
    // The sheets are stacked from the bottom up, so the one at 0.16 is drawn last and lies on top.
    for (const double y : {0.56, 0.36, 0.16}) {
      painter.drawPolygon(symbolPolygon(box, {{0.5, y}, {0.9, y + 0.14}, {0.5, y + 0.28}, {0.1, y + 0.14}}));
      // Clears the diamond that the next sheet will occupy: after the sheet at 0.56 the cut starts
      // at 0.36, the next value of y. A translucent colour is thus not laid twice where sheets
      // overlap. The top sheet has no successor, and a cut there would remove part of it.
      if (y > 0.16) {
        searchCutOut(painter, [&] {
          painter.drawPolygon(symbolPolygon(box, {{0.5, y - 0.2}, {0.9, y - 0.06}, {0.5, y + 0.08}, {0.1, y - 0.06}}));
        });
      }
    }
  } else if (name == "externaldrive.fill") {
    painter.setBrush(color);
    painter.drawRoundedRect(searchRect(box, 0.08, 0.3, 0.84, 0.4), side * 0.08, side * 0.08);
    searchCutOut(painter, [&] { painter.drawPoint(symbolPoint(box, 0.76, 0.5)); });
  } else if (name == "archivebox.fill" || name == "shippingbox.fill") {
    painter.setBrush(color);
    painter.drawRect(searchRect(box, 0.1, 0.18, 0.8, 0.18));
    painter.drawRect(searchRect(box, 0.16, 0.4, 0.68, 0.46));
    // Both boxes share lid and body and differ just in the cut: a short handle across the body, or
    // a strip of tape from the top of the lid downwards.
    searchCutOut(painter, [&] {
      if (name == "archivebox.fill") {
        painter.drawLine(symbolPoint(box, 0.4, 0.52), symbolPoint(box, 0.6, 0.52));
      } else {
        painter.drawLine(symbolPoint(box, 0.5, 0.18), symbolPoint(box, 0.5, 0.6));
      }
    });
  } else if (name == "film.fill") {
    painter.setBrush(color);
    painter.drawRoundedRect(searchRect(box, 0.14, 0.1, 0.72, 0.8), side * 0.06, side * 0.06);
    searchCutOut(painter, [&] {
      // The holes are 0.08 wide, and a pen of about 0.09 would more than double them. The restore
      // in the cut-out helper brings the pen back.
      painter.setPen(Qt::NoPen);
      for (const double y : {0.18, 0.38, 0.58, 0.76}) {
        painter.drawRect(searchRect(box, 0.2, y, 0.08, 0.08));
        painter.drawRect(searchRect(box, 0.72, y, 0.08, 0.08));
      }
    });
  } else if (name == "doc.fill") {
    painter.setBrush(color);
    painter.drawPolygon(symbolPolygon(box, {{0.2, 0.08}, {0.6, 0.08}, {0.8, 0.28}, {0.8, 0.92}, {0.2, 0.92}}));
  } else {
    return false;
  }
  return true;
}

bool searchPaintMarks(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  const double side = box.width();
  if (name == "hourglass") {
    painter.drawLine(symbolPoint(box, 0.22, 0.1), symbolPoint(box, 0.78, 0.1));
    painter.drawLine(symbolPoint(box, 0.22, 0.9), symbolPoint(box, 0.78, 0.9));
    // The outline passes through the centre twice, which gives two triangles that touch at their
    // tips.
    painter.drawPolygon(symbolPolygon(box, {{0.28, 0.1}, {0.72, 0.1}, {0.5, 0.5}, {0.72, 0.9}, {0.28, 0.9}, {0.5, 0.5}}));
  } else if (name == "arrow.down.circle") {
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    searchDrawDownArrow(painter, box);
  } else if (name == "arrow.down.circle.fill") {
    painter.setBrush(color);
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    searchCutOut(painter, [&] { searchDrawDownArrow(painter, box); });
  } else if (name == "bookmark.fill") {
    searchDrawBookmark(painter, box, true);
  } else if (name == "bookmark.badge.plus") {
    // The box is moved left by 0.1, so the bookmark spans 0.16 to 0.64 and leaves room for the
    // plus around 0.78.
    searchDrawBookmark(painter, searchRect(box, -0.1, 0, 1, 1), false);
    painter.drawLine(symbolPoint(box, 0.78, 0.56), symbolPoint(box, 0.78, 0.92));
    painter.drawLine(symbolPoint(box, 0.6, 0.74), symbolPoint(box, 0.96, 0.74));
  } else if (name == "ellipsis.circle") {
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    for (const double x : {0.32, 0.5, 0.68}) {
      painter.drawPoint(symbolPoint(box, x, 0.5));
    }
  } else if (name == "pencil") {
    painter.drawPolygon(symbolPolygon(box, {{0.7, 0.12}, {0.88, 0.3}, {0.34, 0.84}, {0.12, 0.88}, {0.16, 0.66}}));
    painter.drawLine(symbolPoint(box, 0.6, 0.22), symbolPoint(box, 0.78, 0.4));
  } else if (name == "link") {
    // The corner radius of 0.14 is half the height of 0.28, so the ends are full half circles. The
    // two links overlap between 0.44 and 0.56.
    painter.drawRoundedRect(searchRect(box, 0.06, 0.36, 0.5, 0.28), side * 0.14, side * 0.14);
    painter.drawRoundedRect(searchRect(box, 0.44, 0.36, 0.5, 0.28), side * 0.14, side * 0.14);
  } else if (name == "arrow.up.arrow.down") {
    painter.drawLine(symbolPoint(box, 0.32, 0.86), symbolPoint(box, 0.32, 0.14));
    painter.drawPolyline(symbolPolygon(box, {{0.14, 0.32}, {0.32, 0.14}, {0.5, 0.32}}));
    painter.drawLine(symbolPoint(box, 0.68, 0.14), symbolPoint(box, 0.68, 0.86));
    painter.drawPolyline(symbolPolygon(box, {{0.5, 0.68}, {0.68, 0.86}, {0.86, 0.68}}));
  } else if (name == "checkmark") {
    painter.drawPolyline(symbolPolygon(box, {{0.16, 0.52}, {0.4, 0.76}, {0.86, 0.26}}));
  } else if (name == "exclamationmark.magnifyingglass") {
    searchDrawMagnifier(painter, box);
    painter.drawLine(symbolPoint(box, 0.38, 0.24), symbolPoint(box, 0.38, 0.42));
    painter.drawPoint(symbolPoint(box, 0.38, 0.52));
  } else if (name == "scope.path") {
    painter.drawPolyline(symbolPolygon(box, {{0.1, 0.8}, {0.36, 0.56}, {0.56, 0.68}, {0.9, 0.2}}));
    // The ring's centre is 0.82 + 0.08 and 0.12 + 0.08, exactly the path's last point at 0.9, 0.2.
    painter.drawEllipse(QRectF(symbolPoint(box, 0.82, 0.12), QSizeF(side * 0.16, side * 0.16)));
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool paintSearchSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  // Unknown names leave before a layer is made. A name added to the list also needs a branch in
  // one of the group painters, since the result below is true for any listed name.
  if (std::ranges::find(searchSymbolNames, name) == searchSymbolNames.end()) {
    return false;
  }
  // A layer of its own, so that the cut-out strokes clear only the symbol, never what lies behind it.
  paintSymbolLayer(painter, box, [&](QPainter& layer, const QRectF& local) {
    layer.setRenderHint(QPainter::Antialiasing);
    // The line is an eleventh of the layer's box but never thinner than 1: a width of 44 gives 4,
    // a width of 8 would give 0.73 and is raised to 1.
    layer.setPen(QPen(color, std::max(1.0, local.width() / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    layer.setBrush(Qt::NoBrush);
    // The chain stops at the first group that knows the name; its overall result is not used.
    searchPaintCalendars(layer, name, local) || searchPaintFolders(layer, name, local) || searchPaintBoxes(layer, name, local, color) ||
        searchPaintMarks(layer, name, local, color);
  });
  return true;
}

}  // namespace quorrel
