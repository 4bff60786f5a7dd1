#pragma once

#include <QWidget>

#include <array>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/SemanticAgeRange.h"

class QToolButton;

namespace quorrel {

class CustomColorWell;
class VisualizationTabModel;

// The custom theme's colours: a well per file kind and per modified-age range, and "Start from",
// which refills them all from a built-in theme. It draws the tab model's palette and hands every
// pick to it.
class VisualizationCustomColorEditor final : public QWidget {
 public:
  VisualizationCustomColorEditor(VisualizationTabModel& model, QWidget* parent = nullptr);

  void refresh();

  CustomColorWell* well(FileKindCategory category) const;
  CustomColorWell* well(SemanticAgeRange range) const;
  QToolButton* startFromButton() const { return startFrom_; }

 private:
  VisualizationTabModel& model_;
  std::array<CustomColorWell*, kFileKindCategoryCount> categoryWells_{};
  std::array<CustomColorWell*, kSemanticAgeRangeCount> ageWells_{};
  QToolButton* startFrom_ = nullptr;
};

}  // namespace quorrel
