/*
 * Lays out a popup that explains one completeness presentation: a tinted heading, the summary,
 * then one evidence row per assessment or a single fallback line. Everything is built in the
 * constructor and the presentation is not kept, so a changed presentation needs a new popover.
 * Colours are likewise worked out once, from the palette at construction.
 */
#include "Quorrel/coverageviews/ui/CompletenessEvidencePopover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/coverageviews/ui/CompletenessEvidenceRows.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

CompletenessEvidencePopover::CompletenessEvidencePopover(const PrimaryVisualizationCompleteness& presentation,
                                                         QWidget* parent)
    : QFrame(parent, Qt::Popup) {
  // Qt::Popup makes this a top-level window even when it has a parent, and a click outside closes
  // it.
  setObjectName(QStringLiteral("viewer.completeness.evidence"));
  setFrameShape(QFrame::StyledPanel);
  setMinimumWidth(300);
  setMaximumWidth(420);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(12);

  const CompletenessChipLook look = primaryChipLook(presentation.state);
  const QColor tint = completenessTintColor(look.tint, palette());
  auto* heading = new QWidget(this);
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 0, 0, 0);
  headingRow->setSpacing(6);
  auto* symbol = new QLabel(heading);
  // The symbol stays 16 by 16 in logical units; passing the device pixel ratio gives it enough
  // pixels on dense screens.
  symbol->setPixmap(SymbolIcons::tinted(look.symbol, tint).pixmap(QSize(16, 16), devicePixelRatioF()));
  auto* title =
      new QLabel(completenessText(visualizationTitle(presentation.visualization)) + QStringLiteral(" \u2014 ") +
                     completenessText(completenessStateTitle(presentation.state)),
                 heading);
  title->setFont(completenessFont(*this, 1.15, QFont::DemiBold));
  QPalette tinted = title->palette();
  tinted.setColor(QPalette::WindowText, tint);
  title->setPalette(tinted);
  headingRow->addWidget(symbol);
  // The stretch gives the title the width left beside the symbol.
  headingRow->addWidget(title, 1);
  column->addWidget(heading);

  auto* summary = new QLabel(completenessText(presentation.summary()), this);
  summary->setWordWrap(true);
  column->addWidget(summary);
  for (const CompletenessAssessment& assessment : presentation.assessments) {
    column->addWidget(makeCompletenessEvidenceRow(assessment, this));
  }
  if (presentation.assessments.empty()) {
    auto* none = new QLabel(completenessText(noAssessmentText), this);
    none->setWordWrap(true);
    none->setFont(completenessFont(*this, 0.85));
    QPalette secondary = none->palette();
    secondary.setColor(QPalette::WindowText, completenessSecondaryTextColor(palette()));
    none->setPalette(secondary);
    column->addWidget(none);
  }
  // This comes last so that the size hint counts all the rows added above. The width of 360 lies
  // within the 300 to 420 limits.
  resize(360, sizeHint().height());
}

}  // namespace quorrel
