#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

CoordinatedViewer::~CoordinatedViewer() = default;

void AppCoordinator::registerViewer(const VolumeInfo& volume, std::shared_ptr<CoordinatedViewer> viewer) {
  viewerControllers_.insert_or_assign(volume.rootURL, std::move(viewer));
  viewerTargetInfos_.insert_or_assign(volume.rootURL, volume);
  noteScanAccessed(volume.rootURL, services_.clock->now());
}

void AppCoordinator::openViewer(const VolumeInfo& volume, ScanSource source) {
  if (services_.presentViewer && !isShuttingDown_) {
    services_.presentViewer(volume, source);
  }
}

void AppCoordinator::forgetViewer(const std::string& rootURL) {
  noteScanAccessed(rootURL, services_.clock->now());
  if (const auto context = viewerOperationAccessContexts_.find(rootURL); context != viewerOperationAccessContexts_.end()) {
    context->second->invalidate(FilesystemAccessError::unavailable);
    viewerOperationAccessContexts_.erase(context);
  }
  viewerControllers_.erase(rootURL);
  viewerTargetInfos_.erase(rootURL);
  viewerAccessLeases_.erase(rootURL);  // dropping the lease releases it
  viewerAuthorizedRootIDs_.erase(rootURL);
  viewerResourceIdentities_.erase(rootURL);
  enforceRetainedScanLimit();
}

VolumeActorScanStatus AppCoordinator::viewerScanStatusSummary(const CoordinatedViewer& viewer) const {
  using Phase = CoordinatedViewerScanState::Phase;
  const CoordinatedViewerScanState state = viewer.scanState();
  const std::string phase = state.phase == Phase::scanning  ? "scanning"
                            : state.phase == Phase::aborted ? "aborted"
                                                            : "complete";
  std::optional<std::string> activity;
  if (state.recoveryActivity) {
    activity = *state.recoveryActivity == CoordinatedViewerScanState::Recovery::targeted ? "targeted_recovery"
                                                                                         : "full_recovery";
  } else if (state.phase == Phase::scanning) {
    activity = "initial";
  }
  return VolumeActorScanStatus::make(state.rootPath, state.isSnapshotTier ? "snapshot" : "live",
                                     activity ? "scanning" : phase, phase, activity, state.recoveryTriggers, {},
                                     state.scanFailureReason, state.snapshotIndexVersion,
                                     state.recoveryProgress ? state.recoveryProgress : state.scanProgress,
                                     state.scanCoverage);
}

}  // namespace quorrel
