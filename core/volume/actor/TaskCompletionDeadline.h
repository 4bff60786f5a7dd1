#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/volume/actor/TaskCompletion.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// Bounds how long a caller waits for another piece of work to finish: a one-shot race between
// the work's completion and a timer, decided under one lock by whichever side gets there first.
// The caller hears exactly once whether the work finished in time; when it finishes only after
// the deadline, the late action runs then. The losing side is not cancelled.
class TaskCompletionDeadline {
 public:
  using Resume = std::move_only_function<void(bool finishedInTime)>;

  // `resume` runs once, outside the lock: on the finishing thread with true, or on the clock's
  // timer with false. `onLateCompletion` runs on the finishing thread, only after a time-out.
  static void wait(const std::shared_ptr<TaskCompletion>& work, Clock::Duration timeout, Clock& clock,
                   Task onLateCompletion, Resume resume);

  explicit TaskCompletionDeadline(Resume resume) : resume_(std::move(resume)) {}

  // The work finished; true when the late action must run.
  bool complete();
  // The timer ended.
  void expire();

 private:
  enum class State { waiting, timedOut, completed };

  std::mutex mutex_;
  State state_ = State::waiting;
  Resume resume_;
};

}  // namespace quorrel
