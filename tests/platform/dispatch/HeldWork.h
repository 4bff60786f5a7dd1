#pragma once

#include <utility>
#include <vector>

#include "platform/dispatch/Executor.h"

namespace quorrel {

// An executor that keeps what is posted until the test runs it, so a test sees the state before
// and after the work and chooses its order.
class HeldWork final : public Executor {
 public:
  void post(Task task) override { tasks.push_back(std::move(task)); }
  void runAll() {
    for (Task& task : std::exchange(tasks, {})) {
      task();
    }
  }

  std::vector<Task> tasks;
};

}  // namespace quorrel
