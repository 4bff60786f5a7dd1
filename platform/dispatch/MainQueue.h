#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace quorrel {

// The queue of work for the main thread. Any thread may post; tasks run only when the owner
// drains the queue: the app from its event loop, a slice at a time (the wake handler tells it to
// schedule a drain), a test by calling drain() itself.
class MainQueue final : public Executor {
 public:
  // The process's main queue.
  static MainQueue& shared();

  MainQueue() = default;
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  void post(Task task) override;

  // Runs every pending task on the calling thread, including tasks that they post; returns how
  // many ran.
  std::size_t drain();

  // Runs tasks in order until none is pending or `slice` of `clock`'s time has passed (looked at
  // after each task, so a task is never cut short); returns how many ran. When tasks remain, the
  // wake handler is called again: the event loop paints and handles input before the next slice,
  // however fast tasks keep coming.
  std::size_t drain(Clock::Duration slice, const Clock& clock = Clock::system());

  // Runs tasks as they come until `predicate` holds (checked before the first and after every
  // task) or `timeout` of real time passed; returns the predicate's final value.
  bool drainUntil(const std::function<bool()>& predicate, Clock::Duration timeout);

  // Called on the posting thread when a post finds no wake-up pending, so that an event loop can
  // schedule a drain: at most one wake-up is pending at a time, until a drain begins.
  void setWakeHandler(std::function<void()> handler);

  // Told how long each task run by a drain took, on the draining thread, for a program that
  // measures the main queue's longest task; set it while nothing drains. Empty: nothing is timed.
  void setTaskDurationObserver(std::function<void(std::chrono::steady_clock::duration)> observer);

 private:
  Task takeNext();
  void run(Task& task);
  // Calls the wake handler unless a wake-up is pending or nothing is queued (the drainer's).
  void wake();
  // Under the lock: the handler to call, marking a wake-up pending, or nothing.
  std::shared_ptr<const std::function<void()>> claimWakeLocked();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
  std::shared_ptr<const std::function<void()>> wakeHandler_;
  bool wakePending_ = false;
  std::function<void(std::chrono::steady_clock::duration)> taskDurationObserver_;
};

}  // namespace quorrel
