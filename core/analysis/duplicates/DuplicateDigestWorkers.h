#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/dispatch/BlockingWorkExecutor.h"

namespace quorrel {

// The threads a duplicates run spreads its independent file reads over (digests of one range,
// metadata of a batch of files, extents of the groups' members). The caller's thread always takes
// part, so a run goes on, only slower, when the executor has no permit to spare; each helper
// holds one of the executor's permits while it reads, as every thread that may block in a file
// system does. The engine takes every decision from the answers on the caller's thread in a fixed
// order, so how many threads read never changes a result.
class DuplicateDigestWorkers {
 public:
  // Called with an item's index and the cancellation check to hand to the reader.
  using Item = std::function<void(std::size_t index, const std::function<bool()>& isCancelled)>;

  // Every read on the caller's thread, one after another.
  static const DuplicateDigestWorkers& callerOnly();

  // The caller and up to `threadCount` - 1 helpers of `executor`.
  DuplicateDigestWorkers(BlockingWorkExecutor& executor, std::size_t threadCount) noexcept
      : executor_(&executor), threadCount_(threadCount < 1 ? 1 : threadCount) {}

  // One thread per core, but no more than half of the executor's permits: the rest stay free for
  // the scans and checks that need a permit meanwhile.
  static DuplicateDigestWorkers perCore(BlockingWorkExecutor& executor);

  std::size_t threadCount() const noexcept { return threadCount_; }

  // Runs item(i) for the indices [0, count), each at most once, in ascending order of start, and
  // returns once every started item has returned. The caller's thread asks `isCancelled` before
  // every `pollInterval`-th item it takes, and now and then while it waits for the helpers; once it
  // answers true no further item starts and the running ones are handed a check that answers true
  // (helpers never call `isCancelled` themselves). Answers whether every item ran.
  bool forEach(std::size_t count, std::int64_t pollInterval, const Item& item,
               const std::function<bool()>& isCancelled) const;

 private:
  friend class DuplicateDigestStream;

  DuplicateDigestWorkers() noexcept = default;

  BlockingWorkExecutor* executor_ = nullptr;
  std::size_t threadCount_ = 1;
};

}  // namespace quorrel
