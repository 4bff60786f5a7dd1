#pragma once

#include <initializer_list>
#include <utility>

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace quorrel {

// The point at fractions `x` and `y` of `box`'s width and height: the drawings are written in
// fractions of their square, so that one drawing serves every size.
inline QPointF symbolPoint(const QRectF& box, double x, double y) {
  return {box.left() + box.width() * x, box.top() + box.height() * y};
}

// The polygon through `points`, each given as fractions of `box` (see symbolPoint).
inline QPolygonF symbolPolygon(const QRectF& box, std::initializer_list<std::pair<double, double>> points) {
  QPolygonF polygon;
  for (const auto& [x, y] : points) {
    polygon << symbolPoint(box, x, y);
  }
  return polygon;
}

}  // namespace quorrel
