#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/dispatch/Executor.h"

namespace quorrel {

// Completes the picker's folder panel: no folder, or one that did not open, leads back to the
// picker (`onNoFolder`); a folder that opened to `onOpened`. Runs on a later turn of `mainQueue`
// and returns at once; `open` answers once, on the main queue.
struct ScanLocationFolderChoice {
  using Open = std::function<void(const std::string& folder, std::function<void(bool opened)> answer)>;

  static void complete(Executor& mainQueue, std::optional<std::string> folder, std::function<void()> onNoFolder,
                       Open open, std::function<void()> onOpened);
};

}  // namespace quorrel
