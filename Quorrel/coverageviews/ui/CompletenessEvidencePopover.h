#pragma once

#include <QFrame>

#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"

namespace quorrel {

// The evidence behind the main visualisation's chip, subject by subject (300 to 420 wide).
class CompletenessEvidencePopover final : public QFrame {
 public:
  static constexpr std::string_view noAssessmentText = "No current subject-specific assessment was published.";

  explicit CompletenessEvidencePopover(const PrimaryVisualizationCompleteness& presentation, QWidget* parent = nullptr);
};

}  // namespace quorrel
