#pragma once

#include <mutex>
#include <vector>

#include "platform/dispatch/Task.h"

namespace quorrel {

// The end of a piece of work that others may wait for: the work calls finish() once when it is
// over, and each observer's action runs then (or at once, when it already is). Shared between the
// work and its observers; callable from any thread.
class TaskCompletion {
 public:
  // Runs every waiting action on the calling thread, outside the lock; a second call does nothing.
  void finish();
  // Runs `action` when the work finishes: at once, on this thread, when it already has.
  void whenFinished(Task action);

 private:
  std::mutex mutex_;
  bool isFinished_ = false;
  std::vector<Task> actions_;
};

}  // namespace quorrel
