#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <stop_token>
#include <thread>
#include <utility>

#include "platform/dispatch/BlockingWorkExecutor.h"

namespace quorrel {

// Runs one blocking call on a thread of its own with a stop token, so that a test can cancel
// it, look whether it has returned (without waiting) and take its result.
template <class Result>
class BackgroundCall {
 public:
  explicit BackgroundCall(std::move_only_function<Result(std::stop_token)> call)
      : thread_([this, call = std::move(call)](std::stop_token stop) mutable { promise_.set_value(call(stop)); }) {}

  void cancel() { thread_.request_stop(); }
  bool hasReturned() const { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  Result get() { return future_.get(); }

 private:
  std::promise<Result> promise_;
  std::future<Result> future_ = promise_.get_future();
  std::jthread thread_;  // last: started once the promise exists
};

// The worker permits taken: an abandoned call keeps its permit until it returns.
inline std::size_t permitsInUse() { return BlockingWorkExecutor::shared().permitsInUse(); }

// Waits for work that finishes on another thread without telling anyone (an abandoned call
// closing up); fails rather than hangs.
inline void waitUntil(const std::function<bool()>& condition) {
  const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUpAt) << "the awaited work never finished";
    std::this_thread::yield();
  }
}

}  // namespace quorrel
