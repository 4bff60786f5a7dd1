#pragma once

#include <stop_token>

#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// The handle of one piece of a viewer model's work that runs later or elsewhere: background work
// watches its stop token, and a delayed step also holds its clock timer. Copies refer to the same
// work. Cancelling only asks: work already past its last check of the token goes on, which is
// why every completion still checks that it is current before it touches the model.
class ViewerTask {
 public:
  // Not inlined: where g++ 12 inlines it into a long function, it warns falsely that the stop
  // source is read before it is made (-Wmaybe-uninitialized).
  [[gnu::noinline]] ViewerTask() = default;
  // A delayed step: `stop` is the source its timer's task checks.
  ViewerTask(std::stop_source stop, DelayedTask timer) : stop_(std::move(stop)), timer_(std::move(timer)) {}

  std::stop_token token() const { return stop_.get_token(); }
  bool isCancelled() const { return stop_.stop_requested(); }

  void cancel() {
    stop_.request_stop();
    // Never waits: the timer's own task only posts to the main queue.
    timer_.tryCancel();
  }

 private:
  std::stop_source stop_;
  DelayedTask timer_;
};

}  // namespace quorrel
