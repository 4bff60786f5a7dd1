#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The handle of one path-chain walk, which owns it: cancelling it, or dropping the last copy,
// stops the walk before its next step; a step already shown stays shown. An empty handle refers
// to no walk. Main queue only.
class PathChainAnimationTask {
 public:
  PathChainAnimationTask() = default;

  void cancel();
  // True from the start until the walk has slept after its last step or was cancelled.
  bool isRunning() const;

  struct State;  // the walk's own, opaque

 private:
  friend PathChainAnimationTask pathChainStepAnimationLoop(std::vector<std::string>, Clock::Duration, Clock&,
                                                           Executor&, std::function<void(const std::string&)>);
  explicit PathChainAnimationTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

// Shows each of `steps` in turn through `show`, `stepDelay` of `clock`'s time apart, and waits
// once more after the last. Every step runs as its own task on `mainQueue`, the first on the
// queue's next turn, so the queue never waits through a delay. `show` is never called after
// cancel(): the owner cancels before it goes. `clock` and `mainQueue` outlive the walk.
PathChainAnimationTask pathChainStepAnimationLoop(std::vector<std::string> steps, Clock::Duration stepDelay,
                                                  Clock& clock, Executor& mainQueue,
                                                  std::function<void(const std::string&)> show);

}  // namespace quorrel
