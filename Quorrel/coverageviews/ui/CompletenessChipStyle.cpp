/*
 * Maps tints and severities to colours and derives the faded colours, style sheet text and scaled
 * fonts that the coverage widgets build on. The secondary colour follows the palette it is given,
 * while the other tints and the severities are fixed RGB values.
 */
#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"

#include <QWidget>

namespace quorrel {

QColor completenessTintColor(CompletenessTint tint, const QPalette& palette) {
  switch (tint) {
    case CompletenessTint::green: return QColor(52, 168, 83);
    case CompletenessTint::purple: return QColor(155, 89, 182);
    case CompletenessTint::orange: return QColor(230, 126, 34);
    case CompletenessTint::blue: return QColor(52, 120, 230);
    case CompletenessTint::secondary: break;
  }
  return completenessSecondaryTextColor(palette);
}

QColor coverageSeverityColor(ScanCoverageSeverity severity) {
  switch (severity) {
    case ScanCoverageSeverity::satisfactory: return QColor(52, 168, 83);
    case ScanCoverageSeverity::informational: return QColor(52, 120, 230);
    case ScanCoverageSeverity::attention: return QColor(230, 126, 34);
    case ScanCoverageSeverity::warning: return QColor(220, 53, 69);
  }
  return QColor(52, 120, 230);
}

QColor completenessSecondaryTextColor(const QPalette& palette) {
  return withCompletenessOpacity(palette.color(QPalette::WindowText), 0.55);
}

QColor withCompletenessOpacity(QColor color, double opacity) {
  // The opacity multiplies the alpha already there instead of replacing it: a colour at 0.5 faded
  // by 0.12 ends at 0.06.
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

QString completenessCssColor(const QColor& color) {
  // Alpha is written as an integer from 0 to 255, a scale Qt style sheets accept, not the 0 to 1
  // of web CSS.
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

QFont completenessFont(const QWidget& widget, double scale, QFont::Weight weight) {
  QFont font = widget.font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  return font;
}

}  // namespace quorrel
