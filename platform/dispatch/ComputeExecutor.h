#pragma once

#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace quorrel {

// The threads for work that only computes (layouts, rasterising, indexing): a fixed number, one
// per core by default, started as work first needs them and kept for the executor's life. Work
// posted here never blocks in a file system (that is BlockingWorkExecutor's) and never waits for
// work it posted: parallelFor's caller takes part instead of waiting, so a fixed count of threads
// can never deadlock, even when parallel work nests.
class ComputeExecutor final : public Executor {
 public:
  // The process's executor, one thread per core. Never destroyed: work may be posted until the
  // process ends.
  static ComputeExecutor& shared();

  explicit ComputeExecutor(std::size_t threadCount);
  // Runs the work already posted, then ends the threads.
  ~ComputeExecutor() override;
  ComputeExecutor(const ComputeExecutor&) = delete;
  ComputeExecutor& operator=(const ComputeExecutor&) = delete;

  // Work posted by a thread that counts for a shared ThreadCPUTally counts there as well.
  void post(Task task) override;

  // Runs `work(index)` for every index below `count` and returns once all have run: on the calling
  // thread and on as many of the executor's threads as are free, each taking the next index in
  // turn. The caller never waits for a thread that has not started, so a call from the executor's
  // own threads (nested, or with every thread busy) ends with the caller doing the rest alone. The
  // first exception `work` throws reaches the caller once every index has run.
  void parallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

  // Returns once nothing posted is waiting or running. The app calls it as it ends, so that no
  // picture is still being drawn while the toolkit it draws with goes away.
  void waitUntilIdle();

 private:
  struct State;
  struct ParallelRun;

  std::unique_ptr<State> state_;
};

}  // namespace quorrel
