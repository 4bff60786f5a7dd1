#pragma once

#include <memory>

#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// How soon a layout job should run: one the user waits for, or one that only refreshes or
// prepares a picture.
enum class VisualizationJobPriority { userInitiated, utility };

// The background side of a viewer's layout requests: jobs run on a shared pool of compute
// threads, and whenever a thread is free it takes the oldest user-initiated job before any
// utility one, so a click is not queued behind warm-ups. Any thread may post. Jobs posted but not
// yet taken still run after this executor is gone.
class VisualizationJobExecutor {
 public:
  explicit VisualizationJobExecutor(Executor& workers);
  VisualizationJobExecutor(const VisualizationJobExecutor&) = delete;
  VisualizationJobExecutor& operator=(const VisualizationJobExecutor&) = delete;

  void post(VisualizationJobPriority priority, Task job);

 private:
  struct Queues;

  Executor& workers_;
  std::shared_ptr<Queues> queues_;
};

}  // namespace quorrel
