#pragma once

#include <string_view>

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "Quorrel/coverageviews/CompletenessWording.h"
#include "Quorrel/coverageviews/ScanCoveragePresentation.h"

class QWidget;

namespace quorrel {

// The colours, fonts and text conversion the completeness chips, their popovers and the coverage
// view share, read from the palette so light and dark both hold.

QColor completenessTintColor(CompletenessTint tint, const QPalette& palette);
QColor coverageSeverityColor(ScanCoverageSeverity severity);
// The palette's text colour at 55 %, for secondary text.
QColor completenessSecondaryTextColor(const QPalette& palette);
QColor withCompletenessOpacity(QColor color, double opacity);

// "rgba(r, g, b, a)" for a style sheet.
QString completenessCssColor(const QColor& color);

// The font of `widget` scaled (0.85 for a caption, 1.15 for a headline) and weighted.
QFont completenessFont(const QWidget& widget, double scale, QFont::Weight weight = QFont::Normal);

inline QString completenessText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorrel
