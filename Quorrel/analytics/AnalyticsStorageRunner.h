#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <stop_token>

#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {

// Runs the analytics service's file work (spool and identity) one job at a time under a deadline,
// answering on the service's queue, so that a hung disk never holds that queue. A job that misses
// its deadline answers nothing (a storage failure); the next job waits until it really returned,
// because the spool it shares is not thread-safe. Called only from the service's queue.
class AnalyticsStorageRunner : public std::enable_shared_from_this<AnalyticsStorageRunner> {
 public:
  AnalyticsStorageRunner(std::shared_ptr<SerialQueue> queue, double deadlineSeconds)
      : queue_(std::move(queue)), broker_(ScanIOPolicy::protectedTimeout(deadlineSeconds)) {}

  // Runs `job` after every job run before it; `reply` gets its result, or nothing when it timed
  // out or could not start.
  template <class T>
  void run(std::move_only_function<T()> job, std::move_only_function<void(std::optional<T>)> reply) {
    waiting_.push_back([this, job = std::move(job), reply = std::move(reply)]() mutable {
      broker_.performThen(
          std::stop_token{}, std::nullopt,
          [self = shared_from_this()] { self->queue_->post([self] { self->jobReturned(); }); },
          [job = std::move(job)](const ScanIOControl&) mutable { return job(); }, *queue_,
          [reply = std::move(reply)](ScanIOResult<T> result) mutable {
            reply(result.hasValue() ? std::optional<T>(std::move(result).value()) : std::nullopt);
          });
    });
    startNext();
  }

 private:
  void startNext() {
    if (busy_ || waiting_.empty()) {
      return;
    }
    busy_ = true;
    auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
  void jobReturned() {
    busy_ = false;
    startNext();
  }

  std::shared_ptr<SerialQueue> queue_;
  ScanIOBroker broker_;
  std::deque<std::move_only_function<void()>> waiting_;
  bool busy_ = false;
};

}  // namespace quorrel
