#pragma once

#include <string_view>

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace quorrel {

// The type sizes of the guide's pages, relative to the body font.
enum class FeatureGuideFont { body, headline, title, callout, caption };

QString featureGuideString(std::string_view text);
// A label that wraps over as many lines as its text needs, never cut off, with `lineSpacing`
// points of extra space between its lines.
QLabel* featureGuideLabel(std::string_view text, FeatureGuideFont font, QWidget* parent, int lineSpacing = 0);
void setFeatureGuideFont(QWidget& widget, FeatureGuideFont font);
// Secondary text: the palette's placeholder colour, legible in light and dark.
void makeFeatureGuideSecondary(QWidget& widget);
QColor featureGuideAccent(const QWidget& widget);
QPixmap featureGuideSymbolPixmap(std::string_view symbolName, int side, const QColor& color);
// A label showing a symbol of `side` points in `color`.
QLabel* featureGuideSymbol(std::string_view symbolName, int side, const QColor& color, QWidget* parent);

}  // namespace quorrel
