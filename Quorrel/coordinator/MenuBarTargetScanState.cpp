#include "Quorrel/coordinator/MenuBarTargetScanState.h"

namespace quorrel {

bool MenuBarTargetScanState::isInitialScan() const {
  return status == VolumeActorHandleStatus::scanning && scanActivity == "initial";
}

MenuBarTargetScanState MenuBarTargetScanState::fromViewer(std::optional<ViewerRecoveryActivity> recoveryActivity,
                                                          const std::optional<ScanProgress>& recoveryProgress,
                                                          ViewerScanState scanState,
                                                          const std::optional<ScanProgress>& scanProgress,
                                                          bool isSnapshotTier) {
  if (recoveryActivity) {
    return {VolumeActorHandleStatus::scanning, recoveryProgress,
            *recoveryActivity == ViewerRecoveryActivity::full ? "full_recovery" : "targeted_recovery"};
  }
  switch (scanState) {
    case ViewerScanState::scanning: return {VolumeActorHandleStatus::scanning, scanProgress, "initial"};
    case ViewerScanState::aborted: return {VolumeActorHandleStatus::aborted, std::nullopt, std::nullopt};
    case ViewerScanState::complete:
      return {isSnapshotTier ? VolumeActorHandleStatus::snapshot : VolumeActorHandleStatus::watching, std::nullopt,
              std::nullopt};
  }
  return {};
}

}  // namespace quorrel
