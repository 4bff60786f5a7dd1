#pragma once

#include <array>
#include <string_view>

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace quorrel {

// The symbols of the Verified Duplicates window that neither the icon theme nor the other
// drawings provide.
inline constexpr std::array<std::string_view, 3> analysisSymbolNames{"circle.dashed", "arrow.triangle.branch",
                                                                    "plus.circle"};

// Draws one of them in `color` inside the square `box`; false for a name not drawn here.
bool paintAnalysisSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

}  // namespace quorrel
