#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorrel {

// The paths a live change touched while a scan fills its builder ("fences"), so that the scan's
// older records for them are not inserted and fenced directories are not sealed. Bounded: a
// fence that does not fit latches a recovery instead, and the owner reconciles the whole tree
// with a full rescan once the scan is over.
class InitialScanMutationOverlay {
 public:
  static constexpr std::int64_t fenceOverheadBytes = 128;

  // Inactive; `capacity` bounds the number of fences, `memoryBudgetBytes` their accounted bytes.
  InitialScanMutationOverlay(std::optional<std::int64_t> capacity, std::optional<std::int64_t> memoryBudgetBytes,
                             std::size_t reservedFenceCount = 0);

  // Serves one scan generation: no fences, nothing latched. The limits stay.
  void begin(std::int64_t generation);
  // Inactive again, its table released; the overflow count and the latch stay until next begin.
  void end();

  // `exact` fences the path itself, `subtree` everything below it. Merges with an existing
  // fence without limits; inactive, nothing.
  void recordFence(std::string_view path, bool exact, bool subtree);

  // True when the path has an exact fence or lies below a subtree fence. Asked for every record of
  // a scan, nearly always with no fence: that test stays inline.
  bool isFenced(std::string_view path) const { return generation_ && !fences_.empty() && isFencedByAny(path); }

  std::optional<std::int64_t> generation() const noexcept { return generation_; }
  std::size_t fenceCount() const noexcept { return fences_.size(); }
  std::int64_t estimatedRetainedBytes() const noexcept { return estimatedRetainedBytes_; }
  std::int64_t overflowCount() const noexcept { return overflowCount_; }
  bool recoveryLatched() const noexcept { return recoveryLatched_; }

 private:
  struct Fence {
    bool exact = false;
    bool subtree = false;
  };

  bool isFencedByAny(std::string_view path) const;
  bool isSubtreeFenced(std::string_view path) const;

  std::optional<std::int64_t> capacity_;
  std::optional<std::int64_t> memoryBudgetBytes_;
  std::optional<std::int64_t> generation_;
  std::unordered_map<std::string, Fence> fences_;
  std::int64_t estimatedRetainedBytes_ = 0;
  std::int64_t overflowCount_ = 0;
  bool recoveryLatched_ = false;
};

}  // namespace quorrel
