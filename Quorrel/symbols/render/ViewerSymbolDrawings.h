#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <array>
#include <string_view>

namespace quorrel {

// The symbols drawn here.
inline constexpr std::array<std::string_view, 28> viewerSymbolNames{"square.grid.2x2",
                                                                    "square.grid.3x3",
                                                                    "square.grid.3x3.fill",
                                                                    "circle.dashed",
                                                                    "circle.dotted",
                                                                    "list.number",
                                                                    "rectangle.split.3x1.fill",
                                                                    "chart.line.uptrend.xyaxis",
                                                                    "stop.circle",
                                                                    "info.circle",
                                                                    "chart.bar.xaxis",
                                                                    "chart.bar.fill",
                                                                    "chart.dots.scatter",
                                                                    "doc.on.doc",
                                                                    "doc.on.doc.fill",
                                                                    "line.3.horizontal.decrease.circle",
                                                                    "line.3.horizontal.decrease.circle.fill",
                                                                    "line.3.horizontal.decrease.circle.badge.xmark",
                                                                    "paintpalette",
                                                                    "eye",
                                                                    "eye.slash",
                                                                    "magnifyingglass.circle.fill",
                                                                    "magnifyingglass",
                                                                    "flag.checkered",
                                                                    "clock",
                                                                    "finder",
                                                                    "arrow.up.forward.app",
                                                                    "chevron.down"};

// Our drawings of the viewer's toolbar and picker symbols, for desktops whose icon theme lacks
// them: each a few strokes in `color` inside the square `box`. False for a name not drawn here.
bool paintViewerSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

}  // namespace quorrel
