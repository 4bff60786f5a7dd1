#pragma once

#include <functional>

#include <QWidget>

#include "Quorrel/coverageviews/PrimaryVisualizationCompleteness.h"

namespace quorrel {

class CompletenessChipButton;

// The main visualisation's completeness chip: a bordered button with the state; pressing it calls
// the action its embedder supplies (the viewer opens the evidence popover with it).
class CompletenessStatusChip final : public QWidget {
 public:
  static constexpr std::string_view accessibilityHint = "Opens subject-specific completeness evidence.";

  CompletenessStatusChip(PrimaryVisualizationCompleteness presentation, std::function<void()> action,
                         QWidget* parent = nullptr);

  void setPresentation(PrimaryVisualizationCompleteness presentation);
  const PrimaryVisualizationCompleteness& presentation() const { return presentation_; }

 private:
  void apply();

  PrimaryVisualizationCompleteness presentation_;
  CompletenessChipButton* button_ = nullptr;
};

}  // namespace quorrel
