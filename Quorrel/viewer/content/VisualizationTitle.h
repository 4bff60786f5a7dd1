#pragma once

#include <string>

#include "Quorrel/preferences/VisualizationKind.h"

namespace quorrel {

class ViewerViewModel;

// The header of a viewer's visualisation column: the active kind's symbol and title over the scan
// root, and whether a Growth comparison is still being prepared ("Comparing…" in place of the
// completeness chip). Qt-free.
struct VisualizationTitle {
  std::string title;
  std::string symbolName;
  std::string accessibilityLabel;  // "Largest Files visualization"
  std::string help;                // "Current visualization: Largest Files"
  std::string subtitle;            // "Scan root: /path"
  bool showsComparing = false;

  static VisualizationTitle of(const ViewerViewModel& model);

  friend bool operator==(const VisualizationTitle&, const VisualizationTitle&) = default;
};

}  // namespace quorrel
