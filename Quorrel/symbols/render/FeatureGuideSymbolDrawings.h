#pragma once

#include <array>
#include <string_view>

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace quorrel {

// The symbols of the Feature Guide's topics and access choice that the other drawings lack.
inline constexpr std::array<std::string_view, 8> featureGuideSymbolNames{
    "tree",          "hand.raised",         "magnifyingglass.circle", "shield.checkered",
    "slider.horizontal.3", "lock.shield.fill", "shippingbox.and.arrow.backward", "circle"};

// Draws one of them in `color` inside the square `box`; false for a name not drawn here.
bool paintFeatureGuideSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

}  // namespace quorrel
