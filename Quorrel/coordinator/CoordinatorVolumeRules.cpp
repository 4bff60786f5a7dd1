/*
 * Maps a volume or a scan status to an analytics class, a refusal or a readiness issue. The
 * functions share no state and call none of each other; in each one the order of the tests sets
 * which answer wins.
 */
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"

#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

AnalyticsEvent::ScanTarget analyticsScanTarget(const VolumeInfo& volume) {
  // The kind is tested before the path, so a directory source at "/" is still selectedFolder.
  if (volume.rootKind == ScanRootKind::directory) {
    return AnalyticsEvent::ScanTarget::selectedFolder;
  }
  return trimmingTrailingSlashes(volume.rootURL) == "/" ? AnalyticsEvent::ScanTarget::rootVolume
                                                         : AnalyticsEvent::ScanTarget::externalVolume;
}

AnalyticsEvent::FileSystemFamily analyticsFileSystemFamily(const VolumeInfo& volume) {
  // Tested before the type: an "apfs" volume without live updates is network, not apfs.
  if (!volume.supportsLiveUpdates()) {
    return AnalyticsEvent::FileSystemFamily::network;
  }
  const std::string type = lowercased(volume.fileSystemType);
  if (type == "apfs") {
    return AnalyticsEvent::FileSystemFamily::apfs;
  }
  if (type == "hfs" || type == "hfs+" || type == "hfsplus") {
    return AnalyticsEvent::FileSystemFamily::hfs;
  }
  return AnalyticsEvent::FileSystemFamily::other;
}

CLIVolumeActionRejection scanAbortRefusal(const VolumeActorScanStatus& status, std::string_view requestedRootPath,
                                          std::string_view volumeRootPath) {
  // The caller must already know that nothing can be aborted, as this is not checked here; any
  // activity but the two recoveries gets the second refusal.
  if (status.scanActivity == VolumeScanActivity::fullRecovery ||
      status.scanActivity == VolumeScanActivity::targetedRecovery) {
    return CLIVolumeActionRejection::scanRecoveryActive(requestedRootPath, volumeRootPath);
  }
  return CLIVolumeActionRejection::noAbortableInitialScan(requestedRootPath, volumeRootPath);
}

std::optional<DuplicateAnalysisReadinessIssue> duplicateAnalysisReadinessIssue(const VolumeActorScanStatus& scanStatus) {
  // Comes before the completeness test because a root with a complete initial scan may be busy
  // again, for example with a recovery pass.
  if (scanStatus.isActive()) {
    return DuplicateAnalysisReadinessIssue{"duplicate_scan_active",
                                           "Duplicate analysis waits until filesystem scanning is idle.",
                                           "Wait for the active scan or recovery pass to finish, then retry."};
  }
  if (scanStatus.initialScanState == VolumeScanState::complete) {
    return std::nullopt;
  }
  // An aborted initial scan ends here as well as an idle one; `scanState` is not consulted.
  return DuplicateAnalysisReadinessIssue{"duplicate_scan_incomplete",
                                         "Duplicate analysis requires a completed scan snapshot.",
                                         "Complete a scan for this exact root, then retry."};
}

}  // namespace quorrel
