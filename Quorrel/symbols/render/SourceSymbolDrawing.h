#pragma once

#include <string_view>

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace quorrel {

// Our drawings of the symbols that stand for scan sources and the controls around them (drives,
// folders, the volume icon choices, chevrons), for desktops without an icon theme. `box` is a
// square; false for a name not drawn here.
bool paintSourceSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);
bool drawsSourceSymbol(std::string_view name);

}  // namespace quorrel
