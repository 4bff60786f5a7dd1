/*
 * Runs posted tasks on detached threads that share one queue and mutex. post appends a task and
 * wakes one worker; runWorker takes the front task and runs it with the mutex released, so tasks
 * overlap and may themselves post.
 */
#include "platform/dispatch/WorkerPool.h"

#include "platform/invariant/Invariant.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace quorrel {

WorkerPool& WorkerPool::shared() {
  // Never destroyed: its threads run until the process ends.
  static WorkerPool* const pool =
      new WorkerPool(std::max(1U, std::thread::hardware_concurrency()));
  return *pool;
}

WorkerPool::WorkerPool(std::size_t threadCount) : threadCount_(threadCount) {
  try {
    for (std::size_t index = 0; index < threadCount; ++index) {
      std::thread([this] { runWorker(); }).detach();
    }
  } catch (const std::system_error&) {
    invariantFailure("could not start the threads of the worker pool");
  }
}

void WorkerPool::post(Task task) {
  requireInvariant(static_cast<bool>(task), "an empty task was posted to the worker pool");
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.notify_one();
}

void WorkerPool::runWorker() {
  std::unique_lock lock(mutex_);
  while (true) {
    posted_.wait(lock, [&] { return !tasks_.empty(); });
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    // Destroys the callable before locking again: a destructor of something it captured could call
    // post, which would deadlock on a mutex this thread already held.
    task = nullptr;
    lock.lock();
  }
}

}  // namespace quorrel
