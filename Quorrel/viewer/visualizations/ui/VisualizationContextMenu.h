#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/viewer/window/NodeContextMenu.h"

namespace quorrel {

class ViewerViewModel;

// The item context menu of a visualisation of `model`'s window: its requests go to the window's
// model, and a view that can narrow itself to a folder offers the zoom. The environment is the
// host's when it gives one, else this run's defaults.
struct VisualizationContextMenu {
  struct Target {
    std::string path;
    bool allowsRescan = true;
    bool representsAIModelStorage = false;
    bool offersZoom = false;
  };

  static NodeContextMenu make(const std::shared_ptr<ViewerViewModel>& model, const Target& target,
                              const std::function<NodeContextMenu::Environment()>& environment);
};

}  // namespace quorrel
