#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/volume/records/FSDelta.h"

namespace quorrel {

// Live changes waiting to be applied, the newest per path, in the order the paths first arrived.
// Memory is bounded by a path count, a byte budget or both: the first delta that would break a
// limit drops everything held and marks the accumulator overflowed, and it then ignores every
// delta until it is drained or emptied. The owner must replace the lost detail with a rescan; an
// overflowed accumulator never passes for a complete record of the changes.
//
// Each path is stored once, in its delta; the lookup table refers to it. Movable, not copyable.
class BoundedFSDeltaAccumulator {
 public:
  static constexpr std::int64_t kDefaultMemoryBudgetBytes = 134'217'728;  // 128 MiB
  static constexpr std::int64_t kRescanReplayCapacity = 800'000;
  // What one stored path is charged beyond its bytes: its table entry, its order slot, its delta.
  static constexpr std::int64_t kChargePerPath = 128;

  // The form of the event source's buffers: no count limit, a 128 MiB budget.
  BoundedFSDeltaAccumulator();
  // An absent limit does not apply.
  BoundedFSDeltaAccumulator(std::optional<std::int64_t> capacity, std::optional<std::int64_t> memoryBudgetBytes);
  // The form of the buffers that hold changes for replay after a rescan: 800,000 paths, no budget.
  static BoundedFSDeltaAccumulator forRescanReplay();

  BoundedFSDeltaAccumulator(BoundedFSDeltaAccumulator&&) noexcept = default;
  BoundedFSDeltaAccumulator& operator=(BoundedFSDeltaAccumulator&&) noexcept = default;
  BoundedFSDeltaAccumulator(const BoundedFSDeltaAccumulator&) = delete;
  BoundedFSDeltaAccumulator& operator=(const BoundedFSDeltaAccumulator&) = delete;

  // A delta for a path already held replaces it in place (no limit is tested); a new path is
  // charged its UTF-8 bytes plus kChargePerPath, or overflows the accumulator.
  void add(FSDelta delta);

  struct Drained {
    std::vector<FSDelta> deltas;  // in first-arrival order of their paths
    bool overflowed = false;      // changes were lost since the last drain or reset
    friend bool operator==(const Drained&, const Drained&) = default;
  };
  // Everything held, then empty and no longer overflowed.
  Drained drain();

  // Empty and no longer overflowed.
  void removeAll();

  std::optional<std::int64_t> capacity() const noexcept { return capacity_; }
  std::optional<std::int64_t> memoryBudgetBytes() const noexcept { return memoryBudgetBytes_; }
  std::size_t size() const noexcept { return deltas_.size(); }
  bool overflowed() const noexcept { return overflowed_; }
  std::int64_t estimatedRetainedBytes() const noexcept { return estimatedRetainedBytes_; }

 private:
  bool wouldOverflow(std::int64_t charge) const;

  std::optional<std::int64_t> capacity_;
  std::optional<std::int64_t> memoryBudgetBytes_;
  std::deque<FSDelta> deltas_;  // a deque never moves its elements, so the table's keys stay valid
  std::unordered_map<std::string_view, FSDelta*> deltaByPath_;  // keys view deltas_[i].path
  bool overflowed_ = false;
  std::int64_t estimatedRetainedBytes_ = 0;
};

}  // namespace quorrel
