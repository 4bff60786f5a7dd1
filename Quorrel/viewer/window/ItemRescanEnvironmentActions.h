#pragma once

#include <functional>
#include <string>

namespace quorrel {

// A viewer window's offer to re-scan one item, handed to the views that show items. Each action
// is optional and runs on the main queue; a view offers the re-scan only when `availability`
// answers true for the item and `rescanAction` is there.
struct ItemRescanEnvironmentActions {
  std::function<bool(const std::string& path)> availability;
  std::function<void(const std::string& path)> rescanAction;
  std::function<std::string(const std::string& path)> titleAction;
};

}  // namespace quorrel
