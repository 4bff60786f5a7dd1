#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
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

  // The walk's threads, each posted with a permit: counted out when posted, back once each gave
  // its permit back.
  void walkersPosted(std::size_t count);
  void walkerEnded();
  // Until every posted walker has ended, or `stop` is requested.
  void awaitWalkersEnded(const std::stop_token& stop);

  WalkProgress progress;
  BoundedChannel<std::unique_ptr<WalkPage>> pages;

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<WalkPage>> spare_;
  std::condition_variable_any walkersChanged_;
  std::size_t walkersOut_ = 0;
};

}  // namespace quorrel
