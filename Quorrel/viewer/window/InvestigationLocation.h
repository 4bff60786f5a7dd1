#pragma once

#include <optional>
#include <string>

#include "Quorrel/preferences/VisualizationKind.h"

namespace quorrel {

// One place the user looked at in a viewer window: the visualisation, the folder it was zoomed
// into, the folder of the file browser and the selected item.
struct InvestigationLocation {
  VisualizationKind visualization = VisualizationKind::treemap;
  std::string visualizationPath;
  std::string browserPath;
  std::optional<std::string> selectedPath;

  friend bool operator==(const InvestigationLocation&, const InvestigationLocation&) = default;
};

}  // namespace quorrel
