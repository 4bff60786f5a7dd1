/*
 * Turns the viewer model's current state into the finished header texts, plus a comparing flag
 * that is set only for a Growth view with a baseline date, no result yet and no failed comparison
 * load.
 */
#include "Quorrel/viewer/content/VisualizationTitle.h"

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

VisualizationTitle VisualizationTitle::of(const ViewerViewModel& model) {
  const VisualizationKind kind = *model.navigation().activeVisualization;
  VisualizationTitle state;
  state.title = visualizationTitle(kind);
  state.symbolName = visualizationSymbolName(kind);
  state.accessibilityLabel = state.title + " visualization";
  // The accessible label and the help reuse the title, so a kind titled "Largest Files" reads the
  // same in both.
  state.help = "Current visualization: " + state.title;
  state.subtitle = "Scan root: " + displayedName(*model.rootPath);
  // A failed comparison load will bring no result: the chip comes back then.
  state.showsComparing = kind == VisualizationKind::growth && model.growthBaseline().baselineDate->has_value() &&
                         !model.growthComparison().growthTab->has_value() &&
                         *model.growthBaseline().baselineFailure != ViewerGrowthBaseline::BaselineFailure::comparisonLoad;
  return state;
}

}  // namespace quorrel
