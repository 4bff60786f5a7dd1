/*
 * Gives the guide's pages a common look: text labels, font steps, a secondary colour, the accent
 * and tinted symbols. Font sizes are scaled from the widget's own font, and the accent and
 * secondary colours are read from its palette. featureGuideLabel() sets the WindowText role that
 * makeFeatureGuideSecondary() later recolours.
 */
#include "Quorrel/guide/ui/FeatureGuidePageStyle.h"

#include <QPalette>

#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

QString featureGuideString(std::string_view text) {
  // The size is passed because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* featureGuideLabel(std::string_view text, FeatureGuideFont font, QWidget* parent, int lineSpacing) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  if (lineSpacing > 0) {
    // Plain text has no line spacing: the same text as one escaped paragraph that keeps its
    // line breaks, with the extra distance between lines.
    label->setTextFormat(Qt::RichText);
    // The text is inserted last, so a %1 within it is left as it stands, and it is escaped so that
    // angle brackets show as characters.
    label->setText(QStringLiteral("<p style=\"margin:0; white-space:pre-wrap; line-height:%1px; "
                                  "-qt-line-height-type:line-distance\">%2</p>")
                       .arg(lineSpacing)
                       .arg(featureGuideString(text).toHtmlEscaped()));
  } else {
    label->setTextFormat(Qt::PlainText);
    label->setText(featureGuideString(text));
  }
  // Inside a card (a button) a label would take the button's text role and miss the secondary colour.
  label->setForegroundRole(QPalette::WindowText);
  setFeatureGuideFont(*label, font);
  return label;
}

void setFeatureGuideFont(QWidget& widget, FeatureGuideFont font) {
  // Sizes are relative to the present font: 10 points become 13 for title, 9.5 for callout and 8.5
  // for caption. A second call would scale the result again.
  QFont chosen = widget.font();
  switch (font) {
    case FeatureGuideFont::body:
      // Sets no font at all, so the widget goes on inheriting its parent's.
      return;
    case FeatureGuideFont::headline:
      chosen.setWeight(QFont::DemiBold);
      break;
    case FeatureGuideFont::title:
      chosen.setPointSizeF(chosen.pointSizeF() * 1.3);
      break;
    case FeatureGuideFont::callout:
      chosen.setPointSizeF(chosen.pointSizeF() * 0.95);
      break;
    case FeatureGuideFont::caption:
      chosen.setPointSizeF(chosen.pointSizeF() * 0.85);
      break;
  }
  widget.setFont(chosen);
}

void makeFeatureGuideSecondary(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  widget.setPalette(palette);
}

QColor featureGuideAccent(const QWidget& widget) { return widget.palette().color(QPalette::Highlight); }

QPixmap featureGuideSymbolPixmap(std::string_view symbolName, int side, const QColor& color) {
  return SymbolIcons::tinted(symbolName, color).pixmap(side, side);
}

QLabel* featureGuideSymbol(std::string_view symbolName, int side, const QColor& color, QWidget* parent) {
  auto* symbol = new QLabel(parent);
  symbol->setFixedSize(side, side);
  symbol->setPixmap(featureGuideSymbolPixmap(symbolName, side, color));
  return symbol;
}

}  // namespace quorrel
