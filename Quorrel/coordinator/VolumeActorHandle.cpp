/*
 * Builds the record kept for one scan root and resets it when a first scan begins. The factory
 * fills in what its caller supplies and derives the id and the watch state; the reset then
 * overwrites the progress and status fields, reusing the root URL and tier already stored, so it
 * belongs after the factory.
 */
#include "Quorrel/coordinator/VolumeActorHandle.h"

#include <utility>

namespace quorrel {

VolumeActorHandle VolumeActorHandle::make(VolumeInfo info, std::shared_ptr<CoordinatedVolumeActor> actor,
                                          VolumeTier tier, VolumeActorHandleStatus status,
                                          std::optional<std::string> statusReason,
                                          std::optional<ScanProgress> progress,
                                          std::optional<VolumeScanActivity> scanActivity) {
  VolumeActorHandle handle;
  // Copied before info is moved on the next line; in the other order the id would come from a
  // moved-from string.
  handle.id = info.rootURL;
  handle.info = std::move(info);
  handle.actor = std::move(actor);
  handle.tier = tier;
  handle.status = status;
  handle.statusReason = std::move(statusReason);
  handle.progress = std::move(progress);
  handle.scanActivity = scanActivity;
  handle.watchState = tier == VolumeTier::liveLocal ? QuorrelCLIWatchState::watching : QuorrelCLIWatchState::snapshot;
  return handle;
}

void VolumeActorHandle::markInitialScanStarted() {
  status = VolumeActorHandleStatus::scanning;
  statusReason.reset();
  progress.reset();
  scanActivity = VolumeScanActivity::initial;
  lastPipelineDiagnostics.reset();
  lastScanStatus = VolumeActorScanStatus::make(info.rootURL, tier, VolumeScanState::scanning, VolumeScanState::scanning,
                                               VolumeScanActivity::initial, {}, {}, std::nullopt, 0, ScanProgress{},
                                               std::nullopt);
}

}  // namespace quorrel
