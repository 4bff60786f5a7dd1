#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/coordinator/VolumeActorHandleStatus.h"
#include "core/cliprotocol/QuorrelCLIWatchContract.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/coverage/records/ScanProgress.h"
#include "core/volume/records/VolumeScanActivity.h"
#include "core/volume/records/VolumeTier.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"

namespace quorrel {

// What the coordinator keeps of the scan runtime of one root: the actor that owns the root's
// index and the last state it reported, mapped to what the menus and the command line show.
struct VolumeActorHandle {
  std::string id;  // the root URL; always info.rootURL
  VolumeInfo info;
  std::shared_ptr<CoordinatedVolumeActor> actor;
  VolumeTier tier = VolumeTier::liveLocal;
  VolumeActorHandleStatus status = VolumeActorHandleStatus::idle;
  std::optional<std::string> statusReason;  // abort reason, "Monitoring stopped.", degradation
  std::optional<ScanProgress> progress;     // none until the first report
  std::optional<VolumeScanActivity> scanActivity;
  std::optional<VolumeActorScanStatus> lastScanStatus;
  std::optional<VolumePipelineDiagnostics> lastPipelineDiagnostics;
  QuorrelCLIWatchState watchState = QuorrelCLIWatchState::snapshot;

  // A live tier starts out watching, a snapshot tier as a snapshot.
  static VolumeActorHandle make(VolumeInfo info, std::shared_ptr<CoordinatedVolumeActor> actor, VolumeTier tier,
                                VolumeActorHandleStatus status, std::optional<std::string> statusReason,
                                std::optional<ScanProgress> progress, std::optional<VolumeScanActivity> scanActivity);

  // The state of a freshly started initial scan, with a matching status as if the actor had
  // reported it.
  void markInitialScanStarted();

  // Scanning, or any scan pipeline activity: such a runtime holds the update install gate.
  bool isActive() const { return scanActivity.has_value() || status == VolumeActorHandleStatus::scanning; }
};

}  // namespace quorrel
