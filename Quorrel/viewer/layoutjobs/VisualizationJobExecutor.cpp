/*
 * Pairs each posted job with one worker turn, and a turn picks its job only when it starts, so a
 * late urgent job can overtake queued utility work.
 */
#include "Quorrel/viewer/layoutjobs/VisualizationJobExecutor.h"

#include <deque>
#include <mutex>
#include <utility>

namespace quorrel {

struct VisualizationJobExecutor::Queues {
  std::mutex mutex;
  std::deque<Task> userInitiated;
  std::deque<Task> utility;

  // Needs a job in one of the queues, which post ensures by pushing before it schedules the turn.
  // The job is returned, so it runs after the lock is released.
  Task takeNext() {
    std::scoped_lock lock(mutex);
    std::deque<Task>& queue = userInitiated.empty() ? utility : userInitiated;
    Task next = std::move(queue.front());
    queue.pop_front();
    return next;
  }
};

VisualizationJobExecutor::VisualizationJobExecutor(Executor& workers)
    : workers_(workers), queues_(std::make_shared<Queues>()) {}

void VisualizationJobExecutor::post(VisualizationJobPriority priority, Task job) {
  {
    std::scoped_lock lock(queues_->mutex);
    (priority == VisualizationJobPriority::userInitiated ? queues_->userInitiated : queues_->utility)
        .push_back(std::move(job));
  }
  // One worker turn per job: each turn runs whichever job is most urgent when it starts.
  workers_.post([queues = queues_] { queues->takeNext()(); });
}

}  // namespace quorrel
