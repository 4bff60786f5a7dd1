#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "core/scanner/WalkPage.h"
#include "core/scanner/WalkProgress.h"
#include "platform/dispatch/BoundedChannel.h"

namespace quorrel {

// What an enumerator shares with the threads of its walk: the queue of filled pages, the spent
// pages the walk fills again, and the walk's progress. Every member is safe to use from any
// thread; a walk with several threads sends its pages side by side.
class WalkHandover {
 public:
  // For a walk on at most `walkers` threads.
  WalkHandover(std::size_t walkers, std::size_t queuedPageCapacity)
      : progress(walkers), pages(queuedPageCapacity) {}

  // An empty page: a spent one when there is one.
  std::unique_ptr<WalkPage> takeSparePage();
  void returnSparePage(std::unique_ptr<WalkPage> page);

  // Stops the walk at its next item, or at once when it waits for room in the queue.
  void abandon();

  WalkProgress progress;
  BoundedChannel<std::unique_ptr<WalkPage>> pages;

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<WalkPage>> spare_;
};

}  // namespace quorrel
