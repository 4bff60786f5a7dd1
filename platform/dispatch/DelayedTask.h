#pragma once

#include <memory>

namespace quorrel {

class ScheduledTask;

// The handle of a task given to Clock::schedule. Copies refer to the same task; dropping every
// handle leaves the task scheduled.
class DelayedTask {
 public:
  DelayedTask() = default;  // refers to no task: cancelling it does nothing
  explicit DelayedTask(std::shared_ptr<ScheduledTask> scheduled);

  // True when this call prevented the run. Once it returns, the task is not running and never
  // will: a run in progress on another thread is waited for (from inside the task itself it
  // returns false at once). Never call it under a lock that the task takes.
  bool cancel();

  // Like cancel(), but never waits: a run already in progress goes on. For callers that hold a
  // lock the task may take.
  bool tryCancel();

 private:
  std::shared_ptr<ScheduledTask> scheduled_;
};

}  // namespace quorrel
