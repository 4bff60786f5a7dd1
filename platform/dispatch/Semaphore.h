#pragma once

#include "platform/dispatch/Clock.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace quorrel {

// A counting semaphore. Built on a mutex and a condition variable rather than
// std::counting_semaphore, so that a waiter may destroy the semaphore as soon as it wakes: the
// typical one-shot hand-over keeps it on the waiter's stack.
class Semaphore {
 public:
  explicit Semaphore(std::size_t initialCount = 0);

  void signal();
  void wait();
  // False when `timeout` (real time) passed without a signal.
  bool waitFor(Clock::Duration timeout);

 private:
  std::mutex mutex_;
  std::condition_variable signalled_;
  std::size_t count_;
};

}  // namespace quorrel
