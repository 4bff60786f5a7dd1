/*
 * Builds the evidence popup in one pass in its constructor, from top to bottom: title, status and
 * scope, summary, assessment rows, missing subjects, closing text. The status is read only during
 * construction and is not kept, so a changed status needs a new popover. Every label, row and
 * divider gets the popover as parent and goes away with it. The assessment and missing parts
 * appear only when their lists hold something.
 */
#include "Quorrel/coverageviews/ui/SecondaryCompletenessEvidencePopover.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/coverageviews/ui/CompletenessEvidenceRows.h"

namespace quorrel {
namespace {

// Returns a wrapping label owned by the parent; the caller still has to add it to a layout. The
// font and the secondary color both derive from the parent, so lines in one popover share a base.
QLabel* secondaryPopoverLine(const QString& text, QWidget* parent, double scale, QFont::Weight weight, bool secondary) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(completenessFont(*parent, scale, weight));
  if (secondary) {
    // Only the text role of the label's own palette changes, which leaves the parent and the other
    // labels as they are.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, completenessSecondaryTextColor(parent->palette()));
    label->setPalette(palette);
  }
  return label;
}

}  // namespace

SecondaryCompletenessEvidencePopover::SecondaryCompletenessEvidencePopover(const SecondaryCompletenessStatus& status,
                                                                           QWidget* parent)
    : QFrame(parent, Qt::Popup) {
  setObjectName(QStringLiteral("completeness.evidence.") + completenessText(rawValue(status.surface)));
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(330);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  column->setSizeConstraint(QLayout::SetMinAndMaxSize);

  column->addWidget(
      secondaryPopoverLine(completenessText(secondarySurfaceTitle(status.surface)) + QStringLiteral(" evidence"), this,
                           1.15, QFont::DemiBold, false));
  auto* facts = new QFormLayout;
  facts->setContentsMargins(0, 0, 0, 0);
  facts->addRow(QStringLiteral("Status"), new QLabel(completenessText(completenessStateTitle(status.state)), this));
  facts->addRow(QStringLiteral("Scope"), new QLabel(completenessText(completenessScopeLabel(status.scope)), this));
  column->addLayout(facts);
  column->addWidget(secondaryPopoverLine(completenessText(status.summary()), this, 1.0, QFont::Normal, true));
  // The divider belongs to the rows, so a status without assessments shows neither.
  if (!status.assessments.empty()) {
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("completeness.evidence-divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    for (const CompletenessAssessment& assessment : status.assessments) {
      column->addWidget(makeCompletenessEvidenceRow(assessment, this));
    }
  }
  // Skipped when empty, so the prefix never stands without names after it.
  if (!status.missingSubjects.empty()) {
    auto* missing =
        secondaryPopoverLine(QStringLiteral("Missing: ") + completenessText(subjectNames(status.missingSubjects)), this,
                             0.85, QFont::DemiBold, true);
    missing->setObjectName(QStringLiteral("completeness.evidence-missing"));
    column->addWidget(missing);
  }
  column->addWidget(secondaryPopoverLine(completenessText(closingText), this, 0.85, QFont::Normal, true));
}

}  // namespace quorrel
