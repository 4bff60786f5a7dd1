#pragma once

#include <QWidget>
#include <memory>

#include "Quorrel/preferences/VisualizationKind.h"

class QButtonGroup;

namespace quorrel {

class ViewerViewModel;

// The segmented control that chooses a viewer's visualisation: one segment per offered kind,
// titled with icon (regular) or icon alone (compact), at most 600 or 300 points wide. Choosing a
// segment asks the model to show that kind; `select` follows the model. Main queue only.
class VisualizationPickerView final : public QWidget {
 public:
  VisualizationPickerView(std::shared_ptr<ViewerViewModel> model, bool includeHeatmap, bool compact,
                          QWidget* parent = nullptr);

  void select(VisualizationKind kind);

 private:
  std::shared_ptr<ViewerViewModel> model_;
  QButtonGroup* segments_;
};

}  // namespace quorrel
