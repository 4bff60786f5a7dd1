#pragma once

#include <functional>

#include <QPainter>
#include <QRectF>

namespace quorrel {

// Paints `draw` into a transparent layer the size of `box`, at the painter's pixel ratio, and
// puts the layer on `painter` at `box`. What `draw` paints in CompositionMode_Clear is cut out of
// what it painted before, so a glyph inside a filled shape shows whatever lies behind the symbol,
// light or dark: a glyph of a fixed colour vanishes when the shape takes the text colour of a
// palette that colour matches. `local` is the layer's own square, at the origin.
void paintSymbolLayer(QPainter& painter, const QRectF& box,
                      const std::function<void(QPainter& layer, const QRectF& local)>& draw);

}  // namespace quorrel
