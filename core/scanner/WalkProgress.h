#pragma once

#include <algorithm>
#include <atomic>
#include <limits>

#include "platform/dispatch/Clock.h"

namespace quorrel {

// The two signals between a walk running on a thread of its own and the caller that waits for
// its results, both plain atomics: the walk notes every item it gets through (so that a slow but
// living walk is told apart from a stuck one), and the caller may abandon it, after which the
// walk stops at its next item. The walk reads the clock only while the caller is watching, so an
// unwatched item costs one load.
class WalkProgress {
 public:
  explicit WalkProgress(Clock& clock) : clock_(clock) {}
  WalkProgress(const WalkProgress&) = delete;
  WalkProgress& operator=(const WalkProgress&) = delete;

  // On the walk's thread, after every item and every directory read.
  void note() noexcept {
    if (watched_.load(std::memory_order_acquire)) {
      lastProgress_.store(clock_.now().time_since_epoch().count(), std::memory_order_release);
    }
  }

  // On the caller's thread: time progress from now on.
  void startWatching() noexcept { watched_.store(true, std::memory_order_release); }
  void stopWatching() noexcept { watched_.store(false, std::memory_order_release); }
  // The later of `since` and the last item noted while watching.
  Clock::TimePoint lastProgressSince(Clock::TimePoint since) const noexcept {
    return std::max(since, Clock::TimePoint(Clock::Duration(lastProgress_.load(std::memory_order_acquire))));
  }

  void abandon() noexcept { abandoned_.store(true, std::memory_order_release); }
  bool isAbandoned() const noexcept { return abandoned_.load(std::memory_order_acquire); }

 private:
  Clock& clock_;
  std::atomic<bool> watched_{false};
  std::atomic<Clock::Duration::rep> lastProgress_{std::numeric_limits<Clock::Duration::rep>::min()};
  std::atomic<bool> abandoned_{false};
};

}  // namespace quorrel
