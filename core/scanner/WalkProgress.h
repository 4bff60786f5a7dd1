#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <thread>

#include "platform/dispatch/Clock.h"

namespace quorrel {

// The two signals between a walk running on threads of its own and the caller that waits for its
// results, both plain atomics: the walk notes every item it gets through (so that a slow but
// living walk is told apart from a stuck one), and the caller may abandon it, after which the
// walk stops at its next item. The walk reads the clock only while the caller is watching, so an
// unwatched item costs one load.
//
// Each walk thread notes in a slot of its own (`walker`, below the count given), on a cache line
// of its own: walkers noting side by side never write to the same memory.
//
// Once abandon() has returned the walk never reads the clock again, so the caller's clock need
// not outlive a walk that is stuck in a file system.
class WalkProgress {
 public:
  WalkProgress(Clock& clock, std::size_t walkers)
      : clock_(clock), slotCount_(std::max<std::size_t>(walkers, 1)), slots_(new Slot[slotCount_]) {}
  WalkProgress(const WalkProgress&) = delete;
  WalkProgress& operator=(const WalkProgress&) = delete;

  std::size_t walkers() const noexcept { return slotCount_; }

  // On walk thread `walker`'s own thread, after every item and every directory read.
  void note(std::size_t walker = 0) noexcept {
    if (!watched_.load(std::memory_order_acquire)) {
      return;
    }
    Slot& slot = slots_[walker];
    // Announced before abandonment is checked, and abandon() waits for announced reads: either
    // this read sees the abandonment or abandon() sees the read (both sequentially consistent).
    slot.readingClock.store(true);
    if (!abandoned_.load()) {
      slot.lastProgress.store(clock_.now().time_since_epoch().count(), std::memory_order_release);
    }
    slot.readingClock.store(false, std::memory_order_release);
  }

  // On the caller's thread: time progress from now on.
  void startWatching() noexcept { watched_.store(true, std::memory_order_release); }
  void stopWatching() noexcept { watched_.store(false, std::memory_order_release); }
  // The later of `since` and the last item any walker noted while watching.
  Clock::TimePoint lastProgressSince(Clock::TimePoint since) const noexcept {
    Clock::TimePoint latest = since;
    for (std::size_t index = 0; index < slotCount_; ++index) {
      const Clock::Duration::rep noted = slots_[index].lastProgress.load(std::memory_order_acquire);
      latest = std::max(latest, Clock::TimePoint(Clock::Duration(noted)));
    }
    return latest;
  }

  // From any thread. Returns once every clock read that a walker had begun is over.
  void abandon() noexcept {
    abandoned_.store(true);
    for (std::size_t index = 0; index < slotCount_; ++index) {
      while (slots_[index].readingClock.load()) {
        std::this_thread::yield();
      }
    }
  }
  bool isAbandoned() const noexcept { return abandoned_.load(std::memory_order_acquire); }

 private:
  struct alignas(64) Slot {
    std::atomic<bool> readingClock{false};
    std::atomic<Clock::Duration::rep> lastProgress{std::numeric_limits<Clock::Duration::rep>::min()};
  };

  Clock& clock_;
  std::atomic<bool> watched_{false};
  std::atomic<bool> abandoned_{false};
  const std::size_t slotCount_;
  const std::unique_ptr<Slot[]> slots_;
};

}  // namespace quorrel
