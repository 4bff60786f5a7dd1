#pragma once

#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace quorrel {

// The process-wide pool for CPU-bound work: one thread per hardware thread, started on first
// use and never stopped. Tasks start in posting order but run in parallel; they must not block
// for long (blocking file-system work belongs on the BlockingWorkExecutor).
class WorkerPool final : public Executor {
 public:
  static WorkerPool& shared();

  void post(Task task) override;

  std::size_t threadCount() const { return threadCount_; }

 private:
  explicit WorkerPool(std::size_t threadCount);
  void runWorker();

  const std::size_t threadCount_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
};

}  // namespace quorrel
