#pragma once

#include <optional>
#include <string>

#include "Quorrel/coordinator/VolumeActorHandleStatus.h"
#include "Quorrel/coordinator/CoordinatedViewer.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/volume/records/VolumeScanActivity.h"

namespace quorrel {

// The scan state of one root as the status menu shows it: its status line (with the count of
// files seen while scanning) and whether "Abort Scan" is offered.
struct MenuBarTargetScanState {
  VolumeActorHandleStatus status = VolumeActorHandleStatus::idle;
  std::optional<ScanProgress> progress;     // of the running scan
  std::optional<VolumeScanActivity> scanActivity;

  // Scanning, and that scan is the initial one: only then can the menu abort it.
  bool isInitialScan() const;

  // For a root without a volume handle, from its viewer window's model: a recovery pass counts
  // as scanning with the pass's progress; otherwise the model's scan state decides, and only a
  // scan in progress carries progress and activity.
  static MenuBarTargetScanState fromViewer(std::optional<CoordinatedViewerScanState::Recovery> recoveryActivity,
                                           const std::optional<ScanProgress>& recoveryProgress,
                                           CoordinatedViewerScanState::Phase scanState,
                                           const std::optional<ScanProgress>& scanProgress, bool isSnapshotTier);

  friend bool operator==(const MenuBarTargetScanState&, const MenuBarTargetScanState&) = default;
};

}  // namespace quorrel
