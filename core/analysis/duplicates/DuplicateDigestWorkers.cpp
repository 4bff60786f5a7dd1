#include "core/analysis/duplicates/DuplicateDigestWorkers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/dispatch/UsableCoreCount.h"

namespace quorrel {
namespace {

// What the caller shares with its helpers for one forEach. The helpers call `item` only while the
// caller waits for them, so it may live on the caller's stack.
struct SharedBatch {
  std::size_t count = 0;
  const DuplicateDigestWorkers::Item* item = nullptr;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex lock;
  std::condition_variable helperEnded;
  std::size_t runningHelpers = 0;
};

void runHelper(const std::shared_ptr<SharedBatch>& batch, BlockingWorkExecutor::Permit permit) {
  const std::function<bool()> stopped = [&batch] { return batch->stopped.load(std::memory_order_relaxed); };
  while (!stopped()) {
    const std::size_t index = batch->next.fetch_add(1, std::memory_order_relaxed);
    if (index >= batch->count) {
      break;
    }
    (*batch->item)(index, stopped);
  }
  // Given back before the caller hears of the end, so that no permit of the batch outlives it.
  permit.release();
  const std::scoped_lock hold(batch->lock);
  batch->runningHelpers -= 1;
  batch->helperEnded.notify_all();
}

}  // namespace

const DuplicateDigestWorkers& DuplicateDigestWorkers::callerOnly() {
  static const DuplicateDigestWorkers workers;
  return workers;
}

DuplicateDigestWorkers DuplicateDigestWorkers::perCore(BlockingWorkExecutor& executor) {
  return {executor, std::clamp<std::size_t>(executor.permitCount() / 2, 1, usableCoreCount())};
}

bool DuplicateDigestWorkers::forEach(std::size_t count, std::int64_t pollInterval, const Item& item,
                                     const std::function<bool()>& isCancelled) const {
  const auto batch = std::make_shared<SharedBatch>();
  batch->count = count;
  batch->item = &item;
  const std::size_t helpers = executor_ == nullptr || count < 2 ? 0 : std::min(threadCount_, count) - 1;
  for (std::size_t started = 0; started < helpers; ++started) {
    auto permit = executor_->tryAcquire();
    if (!permit) {
      break;
    }
    {
      const std::scoped_lock hold(batch->lock);
      batch->runningHelpers += 1;
    }
    executor_->post(std::move(*permit),
                    [batch](BlockingWorkExecutor::Permit held) { runHelper(batch, std::move(held)); });
  }

  const auto cancelledNow = [&] {
    if (!batch->stopped.load(std::memory_order_relaxed) && isCancelled && isCancelled()) {
      batch->stopped.store(true, std::memory_order_relaxed);
    }
    return batch->stopped.load(std::memory_order_relaxed);
  };
  const std::function<bool()> callerCheck = [&] { return cancelledNow(); };
  const auto interval = static_cast<std::size_t>(std::max<std::int64_t>(pollInterval, 1));
  std::size_t taken = 0;
  while (true) {
    if (taken % interval == 0 && cancelledNow()) {
      break;
    }
    const std::size_t index = batch->next.fetch_add(1, std::memory_order_relaxed);
    if (index >= count) {
      break;
    }
    item(index, callerCheck);
    taken += 1;
  }

  std::unique_lock hold(batch->lock);
  while (batch->runningHelpers > 0) {
    // The wait is bounded only so that a cancellation reaches reads that are still running.
    if (!batch->helperEnded.wait_for(hold, std::chrono::milliseconds(20), [&] { return batch->runningHelpers == 0; })) {
      hold.unlock();
      cancelledNow();
      hold.lock();
    }
  }
  // Every claimed index ran to its end; the claims past the end and those refused after a stop
  // did not run.
  return !batch->stopped.load(std::memory_order_relaxed);
}

}  // namespace quorrel
