#pragma once

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace quorrel {

// The queue of work for the main thread. Any thread may post; tasks run only when the owner
// drains the queue: the app from its event loop (the wake handler tells it to schedule a drain),
// a test by calling drain() itself.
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

  // Runs tasks as they come until `predicate` holds (checked before the first and after every
  // task) or `timeout` of real time passed; returns the predicate's final value.
  bool drainUntil(const std::function<bool()>& predicate, Clock::Duration timeout);

  // Called after each post, on the posting thread, so that an event loop can schedule a drain.
  void setWakeHandler(std::function<void()> handler);

 private:
  Task takeNext();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
  std::shared_ptr<const std::function<void()>> wakeHandler_;
};

}  // namespace quorrel
