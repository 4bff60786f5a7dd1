#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorrel {

// The two signals between a walk running on threads of its own and the caller that waits for its
// results, both plain atomics: the walk counts every item it gets through (so that a slow but
// living walk is told apart from a stuck one: the caller looks at the count from time to time and
// times the looks itself), and the caller may abandon it, after which the walk stops at its next
// item. The walk never reads a clock, so a walk stuck in a file system may outlive the caller's
// clock.
//
// Each walk thread counts in a slot of its own (`walker`, below the count given), on a cache line
// of its own: walkers counting side by side never write to the same memory.
class WalkProgress {
 public:
  explicit WalkProgress(std::size_t walkers)
      : slotCount_(std::max<std::size_t>(walkers, 1)), slots_(new Slot[slotCount_]) {}
  WalkProgress(const WalkProgress&) = delete;
  WalkProgress& operator=(const WalkProgress&) = delete;

  std::size_t walkers() const noexcept { return slotCount_; }

  // On walk thread `walker`'s own thread, after every item and every directory read. Only that
  // thread writes its slot, so a plain increment of its own count does.
  void note(std::size_t walker = 0) noexcept {
    std::atomic<std::uint64_t>& items = slots_[walker].items;
    items.store(items.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  // From any thread: the items every walker got through so far. Only whether it changed between
  // two looks means anything.
  std::uint64_t itemsNoted() const noexcept {
    std::uint64_t total = 0;
    for (std::size_t index = 0; index < slotCount_; ++index) {
      total += slots_[index].items.load(std::memory_order_relaxed);
    }
    return total;
  }

  // From any thread.
  void abandon() noexcept { abandoned_.store(true, std::memory_order_release); }
  bool isAbandoned() const noexcept { return abandoned_.load(std::memory_order_acquire); }

 private:
  struct alignas(64) Slot {
    std::atomic<std::uint64_t> items{0};
  };

  std::atomic<bool> abandoned_{false};
  const std::size_t slotCount_;
  const std::unique_ptr<Slot[]> slots_;
};

}  // namespace quorrel
