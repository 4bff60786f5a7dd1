#pragma once

#include <memory>

#include "Quorrel/viewer/window/ItemRescanEnvironmentActions.h"

namespace quorrel {

class ViewerViewModel;

// The viewer's own answers to the item views' re-scan questions, held weakly: once the viewer is
// gone nothing is re-scannable.
ItemRescanEnvironmentActions itemRescanActionsForViewer(std::weak_ptr<ViewerViewModel> viewer);

}  // namespace quorrel
