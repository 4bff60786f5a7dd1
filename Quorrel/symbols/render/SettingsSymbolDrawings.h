#pragma once

#include <array>
#include <string_view>

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace quorrel {

// The symbols of the settings window that the other drawings lack.
inline constexpr std::array<std::string_view, 20> settingsSymbolNames{
    "gearshape",  "gearshape.2",   "square.grid.2x2", "chart.line.uptrend.xyaxis", "memorychip",
    "metronome", "minus.circle", "arrow.up.arrow.down.square", "arrow.trianglehead.2.clockwise", "paintpalette",
    "plus", "minus", "trash", "shield", "arrow.down", "lock.open", "pause.circle.fill", "questionmark.diamond",
    "control", "tree.fill"};

// Draws one of them in `color` inside the square `box`; false for a name not drawn here.
bool paintSettingsSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

}  // namespace quorrel
