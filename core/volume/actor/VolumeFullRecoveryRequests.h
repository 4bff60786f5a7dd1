#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/coverage/records/ScanProgress.h"
#include "core/volume/delta/BoundedFSDeltaAccumulator.h"
#include "core/volume/records/FSDelta.h"
#include "core/volume/records/WatchRecoveryTrigger.h"

namespace quorrel {

// What a volume owes and holds of full recoveries (the whole root scanned again beside the live
// tree): whether one is asked for and what asked, what the running one was asked by and the last
// one's reasons for the status, the changes met while one scans (replayed on its tree once it
// ends), its progress, and how many were scheduled. A request made while a recovery scans means
// that recovery's tree may already be stale: it ends as overtaken.
//
// Confined to the volume actor's queue; `VolumeFullRecovery` runs the recoveries.
class VolumeFullRecoveryRequests {
 public:
  using ScheduledSink = std::function<void(std::int64_t scheduledCount)>;

  // Asks for a recovery; true when the trigger was not asked for yet.
  bool request(std::optional<WatchRecoveryTrigger> trigger);
  bool isRequested() const noexcept { return requested_; }
  const std::vector<WatchRecoveryTrigger>& pendingTriggers() const noexcept { return pendingTriggers_; }
  // The recovery about to scan takes the request and its triggers.
  void takeRequest();
  // The recovery ended: true when it was overtaken by a request made meanwhile, whose triggers
  // then count among the last ones. No request stays.
  bool endRequest();
  // Forgets the request and the running recovery's triggers.
  void withdraw();
  // What the status shows, each trigger once, in a stable order.
  std::vector<WatchRecoveryTrigger> runningTriggers() const;
  std::vector<WatchRecoveryTrigger> lastTriggers() const;
  void forgetLastTriggers() { lastTriggers_.clear(); }

  bool isScanning() const noexcept { return scanning_; }
  // A recovery's scan starts (counted and told to the sink) or ends.
  void beginScan();
  void endScan();
  // Keeps changes for the running scan's replay; true when that overflowed.
  [[nodiscard]] bool bufferDuringScan(const std::vector<FSDelta>& deltas);
  BoundedFSDeltaAccumulator& bufferedDeltas() noexcept { return buffered_; }
  const std::optional<ScanProgress>& progress() const noexcept { return progress_; }
  void setProgress(const ScanProgress& progress) { progress_ = progress; }

  std::int64_t scheduledCount() const noexcept { return scheduledCount_; }
  void setScheduledSink(ScheduledSink sink) { scheduledSink_ = std::move(sink); }

 private:
  bool requested_ = false;
  std::vector<WatchRecoveryTrigger> pendingTriggers_;
  std::vector<WatchRecoveryTrigger> activeTriggers_;
  std::vector<WatchRecoveryTrigger> lastTriggers_;

  bool scanning_ = false;
  BoundedFSDeltaAccumulator buffered_ = BoundedFSDeltaAccumulator::forRescanReplay();
  std::optional<ScanProgress> progress_;

  std::int64_t scheduledCount_ = 0;
  ScheduledSink scheduledSink_;
};

}  // namespace quorrel
