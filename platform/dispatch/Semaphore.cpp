#include "platform/dispatch/Semaphore.h"

namespace quorrel {

Semaphore::Semaphore(std::size_t initialCount) : count_(initialCount) {}

void Semaphore::signal() {
  std::lock_guard lock(mutex_);
  ++count_;
  signalled_.notify_one();  // under the lock: the woken waiter may destroy the semaphore
}

void Semaphore::wait() {
  std::unique_lock lock(mutex_);
  signalled_.wait(lock, [&] { return count_ > 0; });
  --count_;
}

bool Semaphore::waitFor(Clock::Duration timeout) {
  std::unique_lock lock(mutex_);
  if (!signalled_.wait_for(lock, timeout, [&] { return count_ > 0; })) {
    return false;
  }
  --count_;
  return true;
}

}  // namespace quorrel
