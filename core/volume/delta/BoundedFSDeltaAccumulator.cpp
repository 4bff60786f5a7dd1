/*
 * Merges incoming deltas by path and hands them over in one drain, within a count limit, a byte
 * budget or both. The deque keeps the deltas in order, and the map finds a held one by a view into
 * its stored path. The map is therefore cleared before the deque's paths are moved or destroyed.
 */
#include "core/volume/delta/BoundedFSDeltaAccumulator.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorrel {
namespace {

constexpr std::size_t kReservedPaths = 8192;

}  // namespace

BoundedFSDeltaAccumulator::BoundedFSDeltaAccumulator()
    : BoundedFSDeltaAccumulator(std::nullopt, kDefaultMemoryBudgetBytes) {}

BoundedFSDeltaAccumulator::BoundedFSDeltaAccumulator(std::optional<std::int64_t> capacity,
                                                     std::optional<std::int64_t> memoryBudgetBytes)
    : capacity_(capacity), memoryBudgetBytes_(memoryBudgetBytes) {
  deltaByPath_.reserve(kReservedPaths);
}

BoundedFSDeltaAccumulator BoundedFSDeltaAccumulator::forRescanReplay() {
  return BoundedFSDeltaAccumulator(kRescanReplayCapacity, std::nullopt);
}

void BoundedFSDeltaAccumulator::add(FSDelta delta) {
  if (overflowed_) {
    return;
  }
  if (const auto held = deltaByPath_.find(delta.path); held != deltaByPath_.end()) {
    held->second->kind = delta.kind;  // the newest event wins; its path is the same bytes
    held->second->flagsRaw = delta.flagsRaw;
    return;
  }
  const std::int64_t charge = static_cast<std::int64_t>(delta.path.size()) + kChargePerPath;
  if (wouldOverflow(charge)) {
    // removeAll also resets the flag, so it is set afterwards; in the other order the loss would
    // go unreported.
    removeAll();
    overflowed_ = true;
    return;
  }
  FSDelta& stored = deltas_.emplace_back(std::move(delta));
  // Keyed by the stored path, since delta has been moved from.
  deltaByPath_.emplace(stored.path, &stored);
  estimatedRetainedBytes_ += charge;
}

bool BoundedFSDeltaAccumulator::wouldOverflow(std::int64_t charge) const {
  if (capacity_ && static_cast<std::int64_t>(deltas_.size()) >= *capacity_) {
    return true;
  }
  // A charge equal to what is left still fits: with a budget of 1000 and 800 held, a 72-byte path
  // costs 200 and is kept, while a 73-byte one overflows.
  return memoryBudgetBytes_ && *memoryBudgetBytes_ - std::min(*memoryBudgetBytes_, estimatedRetainedBytes_) < charge;
}

BoundedFSDeltaAccumulator::Drained BoundedFSDeltaAccumulator::drain() {
  deltaByPath_.clear();  // its keys view the paths about to be moved out
  Drained drained{{std::make_move_iterator(deltas_.begin()), std::make_move_iterator(deltas_.end())}, overflowed_};
  removeAll();
  return drained;
}

void BoundedFSDeltaAccumulator::removeAll() {
  deltaByPath_.clear();  // keeps its buckets
  deltas_.clear();
  overflowed_ = false;
  estimatedRetainedBytes_ = 0;
}

}  // namespace quorrel
