/*
 * Collects actions until the work ends, then runs them in the order they were added.
 */
#include "core/volume/actor/TaskCompletion.h"

#include <utility>

namespace quorrel {

void TaskCompletion::finish() {
  std::vector<Task> actions;
  {
    std::lock_guard lock(mutex_);
    if (isFinished_) {
      return;
    }
    // Flag and swap share one lock hold: a concurrent whenFinished either gets into this list or
    // sees the flag and runs its action itself.
    isFinished_ = true;
    actions.swap(actions_);
  }
  for (Task& action : actions) {
    action();
  }
}

void TaskCompletion::whenFinished(Task action) {
  {
    std::lock_guard lock(mutex_);
    if (!isFinished_) {
      actions_.push_back(std::move(action));
      return;
    }
  }
  action();
}

}  // namespace quorrel
