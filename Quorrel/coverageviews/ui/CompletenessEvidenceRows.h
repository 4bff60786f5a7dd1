#pragma once

#include <QWidget>

#include "core/coverage/CompletenessAssessment.h"

namespace quorrel {

// One subject's evidence in a popover: "Tree enumeration: Partial" and, only when there are
// reasons, their titles on a second line. Read by a screen reader as one element.
QWidget* makeCompletenessEvidenceRow(const CompletenessAssessment& assessment, QWidget* parent);

}  // namespace quorrel
