#include "core/analysis/duplicates/DuplicateDigestStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace quorrel {

struct DuplicateDigestStream::State {
  struct Entry {
    Read read;
    bool done = false;
  };

  std::mutex lock;
  std::condition_variable queued;  // for the helpers: a read queued, or the stream closing
  std::condition_variable ended;   // for the caller: a read done, or a helper ended
  std::deque<Entry> entries;  // references stay valid as entries are queued
  std::size_t nextUnclaimed = 0;
  bool closing = false;
  std::size_t runningHelpers = 0;
  std::atomic<bool> stopped{false};
  const std::function<bool()> stoppedCheck = [this] { return stopped.load(std::memory_order_relaxed); };

  // The next queued read, claimed, or null when none is waiting; under the lock.
  Entry* claimLocked() {
    if (nextUnclaimed >= entries.size() || stopped.load(std::memory_order_relaxed)) {
      return nullptr;
    }
    return &entries[nextUnclaimed++];
  }

  void run(Entry& entry, std::unique_lock<std::mutex>& hold, const std::function<bool()>& cancelled) {
    hold.unlock();
    entry.read(cancelled);
    hold.lock();
    entry.done = true;
    ended.notify_all();
  }
};

DuplicateDigestStream::DuplicateDigestStream(const DuplicateDigestWorkers& workers, std::int64_t pollInterval,
                                             std::function<bool()> isCancelled)
    : state_(std::make_shared<State>()),
      isCancelled_(std::move(isCancelled)),
      pollInterval_(static_cast<std::size_t>(std::max<std::int64_t>(pollInterval, 1))) {
  if (workers.executor_ == nullptr) {
    return;
  }
  for (std::size_t started = 1; started < workers.threadCount_; ++started) {
    auto permit = workers.executor_->tryAcquire();
    if (!permit) {
      break;
    }
    {
      const std::scoped_lock hold(state_->lock);
      state_->runningHelpers += 1;
    }
    workers.executor_->post(std::move(*permit), [state = state_](BlockingWorkExecutor::Permit held) {
      runHelper(state, std::move(held));
    });
  }
}

DuplicateDigestStream::~DuplicateDigestStream() {
  std::unique_lock hold(state_->lock);
  state_->closing = true;
  state_->stopped.store(true, std::memory_order_relaxed);  // reads still queued are not wanted
  state_->queued.notify_all();
  state_->ended.wait(hold, [&] { return state_->runningHelpers == 0; });
}

std::size_t DuplicateDigestStream::queue(Read read) {
  const std::scoped_lock hold(state_->lock);
  state_->entries.push_back({std::move(read)});
  state_->queued.notify_one();
  return state_->entries.size() - 1;
}

bool DuplicateDigestStream::cancelledNow() {
  if (!state_->stopped.load(std::memory_order_relaxed) && isCancelled_ && isCancelled_()) {
    state_->stopped.store(true, std::memory_order_relaxed);
  }
  return state_->stopped.load(std::memory_order_relaxed);
}

bool DuplicateDigestStream::waitFor(std::size_t ticket) {
  const std::function<bool()> callerCheck = [this] { return cancelledNow(); };
  std::unique_lock hold(state_->lock);
  while (!state_->entries[ticket].done) {
    if (readsRun_ % pollInterval_ == 0) {
      hold.unlock();
      const bool cancelled = cancelledNow();
      hold.lock();
      if (cancelled) {
        return false;
      }
    }
    if (State::Entry* entry = state_->claimLocked()) {
      readsRun_ += 1;
      state_->run(*entry, hold, callerCheck);
      continue;
    }
    // The wait is bounded only so that a cancellation reaches reads that are still running.
    if (!state_->ended.wait_for(hold, std::chrono::milliseconds(20), [&] { return state_->entries[ticket].done; })) {
      hold.unlock();
      const bool cancelled = cancelledNow();
      hold.lock();
      if (cancelled) {
        return false;
      }
    }
  }
  return !state_->stopped.load(std::memory_order_relaxed);
}

void DuplicateDigestStream::runHelper(const std::shared_ptr<State>& state, BlockingWorkExecutor::Permit permit) {
  std::unique_lock hold(state->lock);
  while (true) {
    if (State::Entry* entry = state->claimLocked()) {
      state->run(*entry, hold, state->stoppedCheck);
      continue;
    }
    if (state->closing || state->stopped.load(std::memory_order_relaxed)) {
      break;
    }
    state->queued.wait(hold);
  }
  hold.unlock();
  // Given back before the stream hears of the end, so that no permit of the stream outlives it.
  permit.release();
  hold.lock();
  state->runningHelpers -= 1;
  state->ended.notify_all();
}

}  // namespace quorrel
