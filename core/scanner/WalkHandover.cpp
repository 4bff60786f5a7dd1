/*
 * Circulates page buffers between a walk's threads and their consumer, and counts the walkers
 * still out. One mutex guards the spare pages and that count, while progress and the page queue
 * are reached without it.
 */
#include "core/scanner/WalkHandover.h"

#include <utility>

namespace quorrel {

std::unique_ptr<WalkPage> WalkHandover::takeSparePage() {
  std::unique_ptr<WalkPage> page;
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      page = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!page) {
    return std::make_unique<WalkPage>();
  }
  // A returned page still holds its old steps, so it is emptied here, after the lock is released.
  page->clear();
  return page;
}

void WalkHandover::returnSparePage(std::unique_ptr<WalkPage> page) {
  const std::lock_guard lock(mutex_);
  spare_.push_back(std::move(page));
}

void WalkHandover::abandon() {
  progress.abandon();
  pages.cancel();
}

void WalkHandover::walkersPosted(std::size_t count) {
  const std::lock_guard lock(mutex_);
  walkersOut_ += count;
}

void WalkHandover::walkerEnded() {
  {
    const std::lock_guard lock(mutex_);
    walkersOut_ -= 1;
  }
  walkersChanged_.notify_all();
}

void WalkHandover::awaitWalkersEnded(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  walkersChanged_.wait(lock, stop, [this] { return walkersOut_ == 0; });
}

}  // namespace quorrel
