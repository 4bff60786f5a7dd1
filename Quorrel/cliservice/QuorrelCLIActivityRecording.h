#pragma once

#include <functional>

#include "Quorrel/analytics/CLIActivity.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// The analytics activity recorder as the local CLI service sees it: an owner of the tool's usage
// state that applies changes one at a time on its own queue.
class QuorrelCLIActivityRecording {
 public:
  virtual ~QuorrelCLIActivityRecording() = default;

  // Applies `change` to the recorder's command-line state on its queue, then runs `done` there.
  virtual void updateCLIActivity(std::move_only_function<void(CLIActivity&)> change, Task done) = 0;
};

}  // namespace quorrel
