#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/volume/records/VolumeScanActivity.h"
#include "core/volume/records/VolumeScanState.h"
#include "core/volume/records/VolumeTier.h"
#include "core/volume/records/WatchRecoveryTrigger.h"

namespace quorrel {

// A volume's scan state as its volume actor reports it to windows and to the command-line
// service, which copies most of it into the volume status it sends. Never sent as JSON itself.
struct VolumeActorScanStatus {
  std::string rootPath;
  VolumeTier tier = VolumeTier::liveLocal;
  VolumeScanState scanState = VolumeScanState::idle;         // scanning while any activity runs
  VolumeScanState initialScanState = VolumeScanState::idle;  // of the scan run itself
  std::optional<VolumeScanActivity> scanActivity;            // the scan work running, if any
  std::vector<WatchRecoveryTrigger> recoveryTriggers;      // of the full recovery in flight, sorted
  std::vector<WatchRecoveryTrigger> lastRecoveryTriggers;  // of the last full recovery, sorted
  std::optional<std::string> degradationReason;            // why the watch degraded, when it did
  std::uint64_t publishedVersion = 0;
  std::optional<ScanProgress> progress;  // of the activity in flight
  std::optional<ScanCoverageSnapshot> coverage;
  // The watch stopped on its own (not turned off) and no scan has run since: the tree misses what
  // changed from then on, so its figures are stale.
  bool liveUpdatesPaused = false;

  // Without an initial-scan state, the scan state stands for it.
  static VolumeActorScanStatus make(std::string rootPath, VolumeTier tier, VolumeScanState scanState,
                                    std::optional<VolumeScanState> initialScanState,
                                    std::optional<VolumeScanActivity> scanActivity,
                                    std::vector<WatchRecoveryTrigger> recoveryTriggers,
                                    std::vector<WatchRecoveryTrigger> lastRecoveryTriggers,
                                    std::optional<std::string> degradationReason, std::uint64_t publishedVersion,
                                    std::optional<ScanProgress> progress, std::optional<ScanCoverageSnapshot> coverage);

  // The rule every status is judged by: active while any scan work runs, an activity or the scan.
  bool isActive() const { return scanActivity.has_value() || scanState == VolumeScanState::scanning; }

  friend bool operator==(const VolumeActorScanStatus&, const VolumeActorScanStatus&) = default;
};

}  // namespace quorrel
