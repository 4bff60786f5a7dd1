#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quorrel {

class ViewerViewModel;

// A viewer window's offer to re-scan one item, handed to the views that show items. Each action
// is optional and runs on the main queue; a view offers the re-scan only when `availability`
// answers true for the item and `rescanAction` is there.
struct ItemRescanEnvironmentActions {
  std::function<bool(const std::string& path)> availability;
  std::function<void(const std::string& path)> rescanAction;
  std::function<std::string(const std::string& path)> titleAction;

  // The viewer's own answers, held weakly: once the viewer is gone nothing is re-scannable.
  static ItemRescanEnvironmentActions forViewer(std::weak_ptr<ViewerViewModel> viewer);
};

}  // namespace quorrel
