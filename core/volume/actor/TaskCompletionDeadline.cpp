/*
 * Lets a timer and the work's completion race over one shared state; the first to leave `waiting`
 * takes the resume callback and calls it.
 */
#include "core/volume/actor/TaskCompletionDeadline.h"

#include <utility>

namespace quorrel {

void TaskCompletionDeadline::wait(const std::shared_ptr<TaskCompletion>& work, Clock::Duration timeout, Clock& clock,
                                  Task onLateCompletion, Resume resume) {
  auto deadline = std::make_shared<TaskCompletionDeadline>(std::move(resume));
  (void)clock.scheduleAfter(timeout, [deadline] { deadline->expire(); });
  // Work that has already finished runs this at once, on the calling thread, so `resume` may be
  // called before wait returns.
  work->whenFinished([deadline, late = std::move(onLateCompletion)]() mutable {
    if (deadline->complete() && late) {
      late();
    }
  });
}

bool TaskCompletionDeadline::complete() {
  Resume resume;
  {
    std::lock_guard lock(mutex_);
    switch (state_) {
      case State::waiting:
        // Moved out under the lock and called after it, so the callback may take its time or call
        // back in.
        resume = std::move(resume_);
        state_ = State::completed;
        break;
      // The caller has already heard false; true tells the closure in wait to run the late action.
      case State::timedOut:
        state_ = State::completed;
        return true;
      case State::completed:
        return false;
    }
  }
  resume(true);
  return false;
}

void TaskCompletionDeadline::expire() {
  Resume resume;
  {
    std::lock_guard lock(mutex_);
    // The work came first: the timer is not cancelled, so it still fires and must do nothing.
    if (state_ != State::waiting) {
      return;
    }
    resume = std::move(resume_);
    state_ = State::timedOut;
  }
  resume(false);
}

}  // namespace quorrel
