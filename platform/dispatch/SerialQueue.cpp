#include "platform/dispatch/SerialQueue.h"

#include "platform/dispatch/Semaphore.h"
#include "platform/invariant/Invariant.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace quorrel {

namespace {

// How long an idle queue keeps its thread; a later post starts a new one.
constexpr auto kIdleQueueLinger = std::chrono::seconds(2);

// The queue whose thread this is; set once, since a thread serves a single queue.
thread_local const void* tCurrentQueue = nullptr;

}  // namespace

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> tasks;
  bool hasThread = false;
  bool queueDestroyed = false;  // no more posts can come: exit as soon as the tasks are done
};

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), state_(std::make_shared<State>()) {}

SerialQueue::~SerialQueue() {
  std::lock_guard lock(state_->mutex);
  state_->queueDestroyed = true;
  state_->wake.notify_one();
}

void SerialQueue::post(Task task) {
  requireInvariant(static_cast<bool>(task), "an empty task was posted to a serial queue");
  std::unique_lock lock(state_->mutex);
  state_->tasks.push_back(std::move(task));
  if (state_->hasThread) {
    state_->wake.notify_one();
    return;
  }
  state_->hasThread = true;
  lock.unlock();
  try {
    std::thread([state = state_] { runThread(state); }).detach();
  } catch (const std::system_error&) {
    invariantFailure("could not start the thread of a serial queue");
  }
}

void SerialQueue::runThread(const std::shared_ptr<State>& state) {
  tCurrentQueue = state.get();
  std::unique_lock lock(state->mutex);
  while (true) {
    state->wake.wait_for(lock, kIdleQueueLinger,
                         [&] { return !state->tasks.empty() || state->queueDestroyed; });
    if (state->tasks.empty()) {
      state->hasThread = false;
      return;
    }
    Task task = std::move(state->tasks.front());
    state->tasks.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // what the task captured goes before the next task starts
    lock.lock();
  }
}

bool SerialQueue::isCurrent() const {
  return tCurrentQueue == state_.get();
}

void SerialQueue::sync(Task task) {
  requireInvariant(!isCurrent(), "a serial queue waited for itself");
  Semaphore done;
  post([&task, &done] {
    task();
    done.signal();
  });
  done.wait();
}

}  // namespace quorrel
