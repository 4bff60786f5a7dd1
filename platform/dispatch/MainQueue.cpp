#include "platform/dispatch/MainQueue.h"

#include "platform/invariant/Invariant.h"

#include <chrono>
#include <utility>

namespace quorrel {

MainQueue& MainQueue::shared() {
  // Never destroyed: threads may post to it until the process ends.
  static MainQueue* const queue = new MainQueue();
  return *queue;
}

void MainQueue::post(Task task) {
  requireInvariant(static_cast<bool>(task), "an empty task was posted to the main queue");
  std::shared_ptr<const std::function<void()>> handler;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
    handler = claimWakeLocked();
  }
  // Nothing of the queue is touched past the lock: a drainer may run the task and let the queue
  // go as soon as the lock is released.
  if (handler) {
    (*handler)();
  }
}

std::size_t MainQueue::drain() {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  std::size_t count = 0;
  while (Task task = takeNext()) {
    run(task);
    ++count;
  }
  return count;
}

std::size_t MainQueue::drain(Clock::Duration slice, const Clock& clock) {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  const Clock::TimePoint end = clock.now() + slice;
  std::size_t count = 0;
  while (Task task = takeNext()) {
    run(task);
    task = nullptr;  // what it captured goes within its slice too
    ++count;
    if (clock.now() >= end) {
      wake();  // the rest in the next slice, if any remain
      break;
    }
  }
  return count;
}

bool MainQueue::drainUntil(const std::function<bool()>& predicate, Clock::Duration timeout) {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) {
        return predicate();
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    run(task);
  }
  return true;
}

void MainQueue::setTaskDurationObserver(std::function<void(std::chrono::steady_clock::duration)> observer) {
  taskDurationObserver_ = std::move(observer);
}

void MainQueue::run(Task& task) {
  if (!taskDurationObserver_) {
    task();
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  task();
  task = nullptr;  // what it captured is let go within its time too
  taskDurationObserver_(std::chrono::steady_clock::now() - start);
}

void MainQueue::setWakeHandler(std::function<void()> handler) {
  auto shared = std::make_shared<const std::function<void()>>(std::move(handler));
  std::lock_guard lock(mutex_);
  wakeHandler_ = std::move(shared);
}

void MainQueue::wake() {
  std::shared_ptr<const std::function<void()>> handler;
  {
    std::lock_guard lock(mutex_);
    handler = claimWakeLocked();
  }
  if (handler) {
    (*handler)();
  }
}

std::shared_ptr<const std::function<void()>> MainQueue::claimWakeLocked() {
  if (wakePending_ || tasks_.empty() || !wakeHandler_ || !*wakeHandler_) {
    return nullptr;
  }
  wakePending_ = true;
  return wakeHandler_;
}

Task MainQueue::takeNext() {
  std::lock_guard lock(mutex_);
  if (tasks_.empty()) {
    return nullptr;
  }
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  return task;
}

}  // namespace quorrel
