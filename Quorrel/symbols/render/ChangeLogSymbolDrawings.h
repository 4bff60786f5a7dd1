#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <array>
#include <string_view>

namespace quorrel {

// The symbols drawn here.
inline constexpr std::array<std::string_view, 12> changeLogSymbolNames{
    "plus.circle.fill",       "pencil.circle.fill",        "minus.circle.fill",     "arrow.left.arrow.right.circle.fill",
    "arrow.up.circle.fill",   "equal.circle.fill",
    "arrow.triangle.2.circlepath", "exclamationmark.arrow.triangle.2.circlepath", "clock.arrow.circlepath", "clock.badge.exclamationmark", "waveform.path.ecg",
    "stopwatch"};

// Our drawings of the change log's, Growth's and Watch timing's symbols: the kinds of change as
// white glyphs on a filled circle of `color`, the others as strokes. False for a name not drawn here.
bool paintChangeLogSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

}  // namespace quorrel
