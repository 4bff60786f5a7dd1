#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/dispatch/Executor.h"

namespace quorrel {

// How work a viewer model's part started elsewhere reports back: each reply runs on the main
// queue, and only while the part lives. The part holds this as a member and goes on the main
// queue, where its replies run, so a reply never finds it half gone.
template <class Part>
class ViewerPartReplies {
 public:
  using Reply = std::function<void(std::function<void(Part&)> step)>;

  ViewerPartReplies(Executor& mainQueue, Part& part) : mainQueue_(mainQueue), part_(part) {}
  ViewerPartReplies(const ViewerPartReplies&) = delete;
  ViewerPartReplies& operator=(const ViewerPartReplies&) = delete;

  // Callable from any thread, after the part went too.
  Reply reply() const {
    return [replyOrElse = replyOrElse()](std::function<void(Part&)> step) { replyOrElse(std::move(step), {}); };
  }
  // Like reply(), but `gone` (if any) runs on the main queue instead when the part went first.
  std::function<void(std::function<void(Part&)> step, std::function<void()> gone)> replyOrElse() const {
    return [&mainQueue = mainQueue_, &part = part_, alive = std::weak_ptr<const char>(alive_)](
               std::function<void(Part&)> step, std::function<void()> gone) {
      mainQueue.post([&part, alive, step = std::move(step), gone = std::move(gone)] {
        if (alive.lock()) {
          step(part);
        } else if (gone) {
          gone();
        }
      });
    };
  }
  // For a callback that already runs on the main queue: whether the part still lives.
  std::function<bool()> liveness() const {
    return [alive = std::weak_ptr<const char>(alive_)] { return !alive.expired(); };
  }

 private:
  Executor& mainQueue_;
  Part& part_;
  const std::shared_ptr<const char> alive_ = std::make_shared<const char>();
};

}  // namespace quorrel
