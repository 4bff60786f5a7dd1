/*
 * Runs a walk as short main-queue tasks linked by clock timers, all sharing one reference-counted
 * state. A step shows one path and arms a timer; its firing posts a task that runs the next step
 * or ends the walk. Cancelling clears the running flag, which the posted tasks test before they
 * show anything.
 */
#include "Quorrel/viewer/browsers/PathChainStepAnimationLoop.h"

#include <cstddef>
#include <utility>

#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// Touched only on the main queue: the clock's firing merely posts back there.
struct PathChainAnimationTask::State {
  std::vector<std::string> steps;
  Clock::Duration stepDelay;
  Clock& clock;
  Executor& mainQueue;
  std::function<void(const std::string&)> show;
  std::size_t next = 0;
  bool running = true;
  DelayedTask wake;
};

namespace {

void runPathChainStep(const std::shared_ptr<PathChainAnimationTask::State>& state);

void sleepAfterPathChainStep(const std::shared_ptr<PathChainAnimationTask::State>& state) {
  // Held weakly, so that a sleeping timer does not keep the walk alive once its last handle is
  // gone.
  std::weak_ptr<PathChainAnimationTask::State> weak = state;
  state->wake = state->clock.scheduleAfter(state->stepDelay, [weak] {
    auto alive = weak.lock();
    if (!alive) {
      return;
    }
    alive->mainQueue.post([alive] {
      if (!alive->running) {
        return;
      }
      // Tested after the sleep: two steps 100 ms apart show at about 0 and 100 ms, and the walk
      // ends at about 200.
      if (alive->next == alive->steps.size()) {
        alive->running = false;
        return;
      }
      runPathChainStep(alive);
    });
  });
}

void runPathChainStep(const std::shared_ptr<PathChainAnimationTask::State>& state) {
  if (!state->running) {
    return;
  }
  state->show(state->steps[state->next++]);
  sleepAfterPathChainStep(state);
}

}  // namespace

void PathChainAnimationTask::cancel() {
  if (state_ == nullptr || !state_->running) {
    return;
  }
  // A task already posted is beyond the timer's cancelling; this flag stops it before it could
  // call the emptied `show`.
  state_->running = false;
  state_->show = nullptr;
  state_->wake.tryCancel();
}

bool PathChainAnimationTask::isRunning() const { return state_ != nullptr && state_->running; }

PathChainAnimationTask pathChainStepAnimationLoop(std::vector<std::string> steps, Clock::Duration stepDelay,
                                                  Clock& clock, Executor& mainQueue,
                                                  std::function<void(const std::string&)> show) {
  auto state = std::make_shared<PathChainAnimationTask::State>(
      PathChainAnimationTask::State{std::move(steps), stepDelay, clock, mainQueue, std::move(show), 0, true, {}});
  // Without this, the first task would index past the end of an empty list.
  if (state->steps.empty()) {
    state->running = false;
    return PathChainAnimationTask(state);
  }
  mainQueue.post([state] { runPathChainStep(state); });
  return PathChainAnimationTask(state);
}

}  // namespace quorrel
