#pragma once

#include "platform/dispatch/Task.h"

namespace quorrel {

// Anything that runs posted tasks: a serial queue, the worker pool, the main queue.
class Executor {
 public:
  virtual ~Executor();

  // Runs `task` later, never inside this call. Callable from any thread.
  virtual void post(Task task) = 0;
};

}  // namespace quorrel
