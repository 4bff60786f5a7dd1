#include "platform/load/ThreadCPUTally.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace quorrel {
namespace {

// A thread's clock reads zero once it cannot be read: the tally then counts less, never more.
double clockSeconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) {
    return 0;
  }
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

thread_local ThreadCPUTally* countedFor = nullptr;

}  // namespace

ThreadCPUTally::Scope::Scope(ThreadCPUTally* tally) noexcept : tally_(tally) {
  if (!tally_ || tally_ == countedFor) {
    tally_ = nullptr;
    return;
  }
  clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
  // Another thread reads this one's clock by its id; the calling thread's own alias would read the
  // reader's.
  if (pthread_getcpuclockid(pthread_self(), &clock) != 0) {
    tally_ = nullptr;
    return;
  }
  const double start = clockSeconds(clock);
  const std::scoped_lock lock(tally_->mutex_);
  id_ = tally_->nextID_++;
  tally_->open_.push_back({.id = id_, .clock = clock, .startSeconds = start});
  enclosing_ = std::exchange(countedFor, tally_);
}

ThreadCPUTally::Scope::~Scope() {
  if (!tally_) {
    return;
  }
  countedFor = enclosing_;
  const double end = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
  const std::scoped_lock lock(tally_->mutex_);
  auto open = std::ranges::find(tally_->open_, id_, &OpenScope::id);
  tally_->closedSeconds_ += std::max(end - open->startSeconds, 0.0);
  *open = tally_->open_.back();
  tally_->open_.pop_back();
}

std::shared_ptr<ThreadCPUTally> ThreadCPUTally::counting() {
  return countedFor ? countedFor->weak_from_this().lock() : nullptr;
}

double ThreadCPUTally::seconds() const {
  const std::scoped_lock lock(mutex_);
  double total = closedSeconds_;
  // An open scope's thread lives until its scope closes, which waits for this lock.
  for (const OpenScope& scope : open_) {
    total += std::max(clockSeconds(scope.clock) - scope.startSeconds, 0.0);
  }
  return total;
}

}  // namespace quorrel
