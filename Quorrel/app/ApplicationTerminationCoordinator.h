#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// Answers a quit request once the ordered shutdown work has finished or `maximumWait` has passed,
// whichever comes first, so that running work gets its chance yet a stuck disk never holds the quit.
// Work still running when the wait runs out goes on (it is not cancelled) until the process ends.
// Main queue only; the flags only ever go from false to true.
class ApplicationTerminationCoordinator : public std::enable_shared_from_this<ApplicationTerminationCoordinator> {
 public:
  static constexpr Clock::Duration defaultMaximumWait = std::chrono::seconds(5);

  // Runs on the main queue and calls `done` (on any thread) when every step has finished.
  using ShutdownWork = std::function<void(Task done)>;

  static std::shared_ptr<ApplicationTerminationCoordinator> make(Executor& mainQueue, Clock& clock, ShutdownWork work,
                                                                 Clock::Duration maximumWait = defaultMaximumWait);

  // Starts the shutdown work and the timeout once; `reply` is called once, on the main queue, by
  // whichever ends first. True when this call started them.
  bool begin(Task reply);

  bool hasStarted() const { return hasStarted_; }
  bool hasReplied() const { return hasReplied_; }

 private:
  ApplicationTerminationCoordinator(Executor& mainQueue, Clock& clock, ShutdownWork work, Clock::Duration maximumWait);
  void finish();

  Executor& mainQueue_;
  Clock& clock_;
  ShutdownWork work_;
  Clock::Duration maximumWait_;
  Task reply_;
  DelayedTask timeout_;
  bool hasStarted_ = false;
  bool hasReplied_ = false;
};

}  // namespace quorrel
