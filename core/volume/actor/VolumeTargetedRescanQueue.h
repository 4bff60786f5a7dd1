#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/coverage/records/ScanProgress.h"
#include "core/volume/delta/BoundedFSDeltaAccumulator.h"
#include "core/volume/records/FSDelta.h"
#include "platform/dispatch/DelayedTask.h"

namespace quorrel {

// The subtree rescans a volume owes its tree: the folders waiting for one (nested ones merged,
// too many collapsed into the root, which stands for a full recovery), the ones being rescanned
// with the changes met below them meanwhile (replayed once a rescan ends) and their progress, and
// the loop that takes the waiting ones in debounced passes. A folder the watch cannot trust is
// rescanned alone, without stopping the watch; this part keeps what that takes.
//
// Confined to the volume actor's queue; `VolumeTargetedRescans` runs the rescans.
class VolumeTargetedRescanQueue {
 public:
  static constexpr std::int64_t rootLimit = 1024;

  explicit VolumeTargetedRescanQueue(std::string rootPath);
  ~VolumeTargetedRescanQueue();
  VolumeTargetedRescanQueue(const VolumeTargetedRescanQueue&) = delete;
  VolumeTargetedRescanQueue& operator=(const VolumeTargetedRescanQueue&) = delete;

  const std::vector<std::string>& pending() const noexcept { return pending_; }
  const std::vector<std::string>& inFlight() const noexcept { return inFlight_; }
  bool hasPending() const noexcept { return !pending_.empty(); }
  bool isRescanning() const noexcept { return !inFlight_.empty(); }

  void add(const std::vector<std::string>& paths);
  // The waiting folders of a pass, sorted; none waits after.
  std::vector<std::string> takePending();
  // Whether a rescan running (or, with `orWaiting`, waiting) covers `path`.
  bool covers(const std::string& path, bool orWaiting) const;

  void beginRescan(const std::string& path);
  void endRescan(const std::string& path);
  // Keeps the changes below a running rescan's folder for its replay; true when that overflowed.
  [[nodiscard]] bool bufferDuringRescans(const std::vector<FSDelta>& deltas);
  BoundedFSDeltaAccumulator& bufferedDeltas() noexcept { return buffered_; }
  const std::optional<ScanProgress>& progress() const noexcept { return progress_; }
  void setProgress(const ScanProgress& progress) { progress_ = progress; }
  void forgetProgress() { progress_.reset(); }

  // The loop. start answers the generation of a loop to run, nothing when one runs or none is needed.
  std::optional<std::uint64_t> startLoop();
  bool isCurrentLoop(std::uint64_t generation) const noexcept { return generation == loopGeneration_; }
  void holdDebounce(DelayedTask debounce) { debounce_ = std::move(debounce); }
  void debounceEnded() { debounce_.reset(); }
  void endLoop(std::uint64_t generation);
  // Stops the loop and every rescan it runs.
  void cancelLoop();
  std::stop_token stopToken() const { return stop_.get_token(); }
  // The next pass starts without waiting (the viewer asked for it).
  void skipNextDebounce() noexcept { skipsNextDebounce_ = true; }
  bool takeDebounceSkip() noexcept { return std::exchange(skipsNextDebounce_, false); }

  // Forgets every waiting and running rescan; the loop is left to its owner.
  void clear();
  void clearPending() { pending_.clear(); }

 private:
  const std::string rootPath_;
  std::vector<std::string> pending_;
  std::vector<std::string> inFlight_;
  BoundedFSDeltaAccumulator buffered_ = BoundedFSDeltaAccumulator::forRescanReplay();
  std::optional<ScanProgress> progress_;

  std::optional<DelayedTask> debounce_;  // present while the loop waits
  bool loopRunning_ = false;
  std::uint64_t loopGeneration_ = 0;
  bool skipsNextDebounce_ = false;
  std::stop_source stop_;
};

}  // namespace quorrel
