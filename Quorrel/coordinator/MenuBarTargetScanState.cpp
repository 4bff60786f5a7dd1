/*
 * Turns a viewer's scan and recovery state into what a status menu entry shows. A recovery pass
 * outranks the scan state, so a completed scan under recovery still reads as scanning.
 */
#include "Quorrel/coordinator/MenuBarTargetScanState.h"

namespace quorrel {

// False for accessCheck and both recovery activities, although the status can be scanning for them
// too.
bool MenuBarTargetScanState::isInitialScan() const {
  return status == VolumeActorHandleStatus::scanning && scanActivity == VolumeScanActivity::initial;
}

MenuBarTargetScanState MenuBarTargetScanState::fromViewer(
    std::optional<CoordinatedViewerScanState::Recovery> recoveryActivity,
    const std::optional<ScanProgress>& recoveryProgress, CoordinatedViewerScanState::Phase scanState,
    const std::optional<ScanProgress>& scanProgress, bool isSnapshotTier) {
  using Phase = CoordinatedViewerScanState::Phase;
  if (recoveryActivity) {
    return {VolumeActorHandleStatus::scanning, recoveryProgress,
            *recoveryActivity == CoordinatedViewerScanState::Recovery::full ? VolumeScanActivity::fullRecovery
                                                                            : VolumeScanActivity::targetedRecovery};
  }
  switch (scanState) {
    case Phase::scanning: return {VolumeActorHandleStatus::scanning, scanProgress, VolumeScanActivity::initial};
    case Phase::aborted: return {VolumeActorHandleStatus::aborted, std::nullopt, std::nullopt};
    case Phase::complete:
      return {isSnapshotTier ? VolumeActorHandleStatus::snapshot : VolumeActorHandleStatus::watching, std::nullopt,
              std::nullopt};
  }
  // Reached only when scanState matches no phase above; gives the defaults, idle without progress
  // or activity.
  return {};
}

}  // namespace quorrel
