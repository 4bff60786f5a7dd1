#include "platform/dispatch/ComputeExecutor.h"

#include "platform/dispatch/UsableCoreCount.h"
#include "platform/invariant/Invariant.h"
#include "platform/heap/HeapArenas.h"
#include "platform/load/ThreadCPUTally.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quorrel {
namespace {

// The heap arenas every compute thread of the process takes in turn. Two: with one, the treemap's
// parallel render took some 5% longer on 15 cores; with two or three it was as fast as when every
// thread of the process shared four arenas, within the noise of its runs.
constexpr std::size_t kComputeHeapArenas = 2;

HeapArenas& computeHeapArenas() {
  static HeapArenas* const arenas = new HeapArenas(kComputeHeapArenas);
  return *arenas;
}

}  // namespace

struct ComputeExecutor::State {
  explicit State(std::size_t count) : threadLimit(std::max<std::size_t>(count, 1)) {}

  const std::size_t threadLimit;
  std::mutex mutex;
  std::condition_variable posted;
  std::condition_variable idle;
  std::deque<Task> work;
  std::size_t running = 0;
  std::vector<std::thread> threads;
  std::size_t idleThreads = 0;
  bool stopping = false;

  // As the executor's `index`th thread.
  void run(std::size_t index) {
    computeHeapArenas().bindCallingThread(index);
    std::unique_lock lock(mutex);
    while (true) {
      ++idleThreads;
      posted.wait(lock, [this] { return !work.empty() || stopping; });
      --idleThreads;
      if (work.empty()) {
        return;  // stopping, and everything posted has run
      }
      Task task = std::move(work.front());
      work.pop_front();
      ++running;
      lock.unlock();
      task();
      task = nullptr;  // what it captured goes before the thread looks for more
      lock.lock();
      if (--running == 0 && work.empty()) {
        idle.notify_all();
      }
    }
  }
};

// One parallelFor call, shared with the threads that help it: they may start after the call
// returned, and then find no index left.
struct ComputeExecutor::ParallelRun {
  ParallelRun(std::size_t total, const std::function<void(std::size_t)>& indexWork)
      : count(total), work(&indexWork) {}

  const std::size_t count;
  const std::function<void(std::size_t)>* const work;  // valid until `finished` reaches `count`
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable allFinished;
  std::size_t finished = 0;
  std::exception_ptr failure;

  void takeTurns() {
    std::size_t ranHere = 0;
    for (std::size_t index = next++; index < count; index = next++) {
      try {
        (*work)(index);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) {
          failure = std::current_exception();
        }
      }
      ++ranHere;
    }
    if (ranHere > 0) {
      std::lock_guard lock(mutex);
      finished += ranHere;
      if (finished == count) {
        allFinished.notify_all();
      }
    }
  }

  void waitForAll() {
    std::unique_lock lock(mutex);
    allFinished.wait(lock, [this] { return finished == count; });
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
};

ComputeExecutor& ComputeExecutor::shared() {
  static ComputeExecutor* const executor = new ComputeExecutor(usableCoreCount());
  return *executor;
}

ComputeExecutor::ComputeExecutor(std::size_t threadCount) : state_(std::make_unique<State>(threadCount)) {}

ComputeExecutor::~ComputeExecutor() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->posted.notify_all();
    threads = std::move(state_->threads);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
}

void ComputeExecutor::post(Task task) {
  requireInvariant(static_cast<bool>(task), "an empty task was posted to the compute executor");
  if (std::shared_ptr<ThreadCPUTally> tally = ThreadCPUTally::counting()) {
    task = [tally = std::move(tally), task = std::move(task)]() mutable {
      const ThreadCPUTally::Scope counted(tally.get());
      task();
    };
  }
  std::lock_guard lock(state_->mutex);
  state_->work.push_back(std::move(task));
  if (state_->idleThreads >= state_->work.size() || state_->threads.size() >= state_->threadLimit) {
    state_->posted.notify_one();
    return;
  }
  try {
    state_->threads.emplace_back([state = state_.get(), index = state_->threads.size()] { state->run(index); });
  } catch (const std::system_error&) {
    invariantFailure("could not start a thread of the compute executor");
  }
}

void ComputeExecutor::waitUntilIdle() {
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [state = state_.get()] { return state->running == 0 && state->work.empty(); });
}

void ComputeExecutor::parallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) {
    return;
  }
  auto run = std::make_shared<ParallelRun>(count, work);
  for (std::size_t helper = 1; helper < std::min(count, state_->threadLimit + 1); ++helper) {
    post([run] { run->takeTurns(); });
  }
  run->takeTurns();
  run->waitForAll();
}

}  // namespace quorrel
