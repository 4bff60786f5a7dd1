#pragma once

#include <array>
#include <string_view>

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace quorrel {

// The symbols of the viewer's status line, path bar, selection bar and lesson, and the storage
// window's withheld chart, that the other drawings lack.
inline constexpr std::array<std::string_view, 10> statusSymbolNames{
    "checkmark.shield", "exclamationmark.triangle", "chart.xyaxis.line", "arrow.up",          "house.fill",
    "location.fill",    "arrow.up.forward",         "line.3.horizontal", "xmark.circle.fill", "chart.bar.xaxis"};

// Draws one of them in `color` inside the square `box`; false for a name not drawn here.
bool paintStatusSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

}  // namespace quorrel
