/*
 * Builds one evidence row as a plain widget with a heading label and, when the assessment has
 * reasons, a smaller wrapped line below it. The row belongs to the parent passed in and keeps no
 * link to the assessment.
 */
#include "Quorrel/coverageviews/ui/CompletenessEvidenceRows.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"

namespace quorrel {

QWidget* makeCompletenessEvidenceRow(const CompletenessAssessment& assessment, QWidget* parent) {
  auto* row = new QWidget(parent);
  // The subject's raw value ends the object name, so rows for different subjects can be found
  // separately.
  row->setObjectName(QStringLiteral("completeness.evidence-row.") + completenessText(rawValue(assessment.subject())));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  const QString heading = completenessText(completenessSubjectName(assessment.subject())) + QStringLiteral(": ") +
                          completenessText(completenessStateTitle(assessment.state()));
  auto* title = new QLabel(heading, row);
  title->setFont(completenessFont(*row, 0.95, QFont::DemiBold));
  column->addWidget(title);
  // The spoken name grows along with the visible text: with reasons it reads as the heading, a
  // full stop, then the reasons; without them it is the heading alone.
  QString accessible = heading;
  if (!assessment.reasons().empty()) {
    const QString reasons = completenessText(reasonTitles(assessment.reasons()));
    auto* line = new QLabel(reasons, row);
    line->setObjectName(QStringLiteral("completeness.evidence-reasons"));
    line->setWordWrap(true);
    line->setFont(completenessFont(*row, 0.85));
    QPalette secondary = line->palette();
    secondary.setColor(QPalette::WindowText, completenessSecondaryTextColor(row->palette()));
    line->setPalette(secondary);
    column->addWidget(line);
    accessible += QStringLiteral(". ") + reasons;
  }
  row->setAccessibleName(accessible);
  return row;
}

}  // namespace quorrel
