/*
 * Keeps a map from path to fence flags while a generation is open, and tells whether a path is
 * covered by its own fence or by one above it. New fences are bounded by an optional count and an
 * optional byte budget. One that does not fit is not stored, which shows only in the overflow
 * count and the recovery latch, both kept past end until the next begin.
 */
#include "core/volume/actor/InitialScanMutationOverlay.h"

#include <algorithm>

#include "platform/fs/FilePath.h"

namespace quorrel {

InitialScanMutationOverlay::InitialScanMutationOverlay(std::optional<std::int64_t> capacity,
                                                       std::optional<std::int64_t> memoryBudgetBytes,
                                                       std::size_t reservedFenceCount)
    : capacity_(capacity), memoryBudgetBytes_(memoryBudgetBytes) {
  fences_.reserve(reservedFenceCount);
}

void InitialScanMutationOverlay::begin(std::int64_t generation) {
  generation_ = generation;
  fences_.clear();
  estimatedRetainedBytes_ = 0;
  overflowCount_ = 0;
  recoveryLatched_ = false;
}

void InitialScanMutationOverlay::end() {
  generation_.reset();
  // Swapping with an empty map also gives up the bucket array, which clear() need not do.
  std::unordered_map<std::string, Fence>().swap(fences_);
  estimatedRetainedBytes_ = 0;
}

void InitialScanMutationOverlay::recordFence(std::string_view path, bool exact, bool subtree) {
  if (!generation_) {
    return;
  }
  const std::string key(path);
  if (auto existing = fences_.find(key); existing != fences_.end()) {
    // Flags are only ever added, and a known path costs nothing more, so this works even when the
    // table is full.
    existing->second.exact = existing->second.exact || exact;
    existing->second.subtree = existing->second.subtree || subtree;
    return;
  }
  const std::int64_t cost = static_cast<std::int64_t>(path.size()) + fenceOverheadBytes;
  const bool full = capacity_ && static_cast<std::int64_t>(fences_.size()) >= *capacity_;
  // Compares what is left with the cost: of a budget of 100 with 70 retained, 30 is left, so a
  // cost of 30 fits and 40 does not.
  const bool overBudget =
      memoryBudgetBytes_ && *memoryBudgetBytes_ - std::min(*memoryBudgetBytes_, estimatedRetainedBytes_) < cost;
  if (full || overBudget) {
    // While the latch is set, further refused fences add nothing to the count.
    if (!recoveryLatched_) {
      overflowCount_ += 1;
      recoveryLatched_ = true;
    }
    return;
  }
  fences_.emplace(key, Fence{exact, subtree});
  estimatedRetainedBytes_ += cost;
}

// A fence with only the subtree flag does not cover its own path: one at /a/b covers /a/b/c but
// not /a/b.
bool InitialScanMutationOverlay::isFencedByAny(std::string_view path) const {
  if (auto own = fences_.find(std::string(path)); own != fences_.end() && own->second.exact) {
    return true;
  }
  return isSubtreeFenced(path);
}

bool InitialScanMutationOverlay::isSubtreeFenced(std::string_view path) const {
  std::string_view parent = deletingLastPathComponent(path);
  while (!parent.empty() && parent != "/") {
    if (auto fence = fences_.find(std::string(parent)); fence != fences_.end() && fence->second.subtree) {
      return true;
    }
    const std::string_view next = deletingLastPathComponent(parent);
    // A parent that no longer gets shorter would keep the loop going forever.
    if (next == parent) {
      break;
    }
    parent = next;
  }
  // The loop stops short of "/", so the root's fence is looked up here.
  const auto root = fences_.find("/");
  return root != fences_.end() && root->second.subtree;
}

}  // namespace quorrel
