#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>
#include <thread>

#include "platform/dispatch/Clock.h"

namespace quorrel {

// The two signals between a walk running on a thread of its own and the caller that waits for
// its results, both plain atomics: the walk notes every item it gets through (so that a slow but
// living walk is told apart from a stuck one), and the caller may abandon it, after which the
// walk stops at its next item. The walk reads the clock only while the caller is watching, so an
// unwatched item costs one load.
//
// Once abandon() has returned the walk never reads the clock again, so the caller's clock need
// not outlive a walk that is stuck in a file system.
class WalkProgress {
 public:
  explicit WalkProgress(Clock& clock) : clock_(clock) {}
  WalkProgress(const WalkProgress&) = delete;
  WalkProgress& operator=(const WalkProgress&) = delete;

  // On the walk's thread, after every item and every directory read.
  void note() noexcept {
    if (!watched_.load(std::memory_order_acquire)) {
      return;
    }
    // Announced before abandonment is checked, and abandon() waits for announced reads: either
    // this read sees the abandonment or abandon() sees the read (both sequentially consistent).
    clockReaders_.fetch_add(1);
    if (!abandoned_.load()) {
      lastProgress_.store(clock_.now().time_since_epoch().count(), std::memory_order_release);
    }
    clockReaders_.fetch_sub(1);
  }

  // On the caller's thread: time progress from now on.
  void startWatching() noexcept { watched_.store(true, std::memory_order_release); }
  void stopWatching() noexcept { watched_.store(false, std::memory_order_release); }
  // The later of `since` and the last item noted while watching.
  Clock::TimePoint lastProgressSince(Clock::TimePoint since) const noexcept {
    return std::max(since, Clock::TimePoint(Clock::Duration(lastProgress_.load(std::memory_order_acquire))));
  }

  // From any thread. Returns once a clock read that the walk had begun is over.
  void abandon() noexcept {
    abandoned_.store(true);
    while (clockReaders_.load() != 0) {
      std::this_thread::yield();
    }
  }
  bool isAbandoned() const noexcept { return abandoned_.load(std::memory_order_acquire); }

 private:
  Clock& clock_;
  std::atomic<bool> watched_{false};
  std::atomic<Clock::Duration::rep> lastProgress_{std::numeric_limits<Clock::Duration::rep>::min()};
  std::atomic<bool> abandoned_{false};
  std::atomic<std::size_t> clockReaders_{0};
};

}  // namespace quorrel
