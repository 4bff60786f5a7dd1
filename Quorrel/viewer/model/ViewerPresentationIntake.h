#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"
#include "core/volume/records/VolumeStatusPresentationSnapshot.h"

namespace quorrel {

// How far one viewer has taken in its volume actor's presentation snapshots and statuses: the
// last snapshot's revision, the scan generation and initial scan state it described, the newest
// status revision, the last status the viewer adopted, and the actor's pipeline diagnostics.
// Snapshots arrive in any order; only a newer revision moves the cursor. Main queue only.
class ViewerPresentationIntake {
 public:
  // What a newer snapshot brought: another scan generation or initial scan state, a newer status.
  struct Step {
    bool stateChanged = false;
    bool statusMoved = false;
  };

  // Takes `status` when it is newer than the last snapshot taken (the first always is); none for
  // an older or repeated one, which changes nothing.
  std::optional<Step> takePresentation(const VolumeStatusPresentationSnapshot& status);
  std::optional<std::uint64_t> lastPresentationRevision() const { return lastPresentationRevision_; }
  std::optional<std::int64_t> scanGeneration() const { return presentationScanGeneration_; }

  // Keeps `status` as the one adopted; false, keeping nothing, when it shows the same as the last
  // one (the last triggers and the published version do not count).
  bool adoptActorStatus(const VolumeActorScanStatus& status);
  // The adopted status's coverage, restamped with a newer version.
  void restampCoverage(const std::optional<ScanCoverageSnapshot>& coverage);
  // The next status is adopted whatever it shows.
  void forgetAdoptedActorStatus() { lastAdoptedActorStatus_.reset(); }
  const std::optional<VolumeActorScanStatus>& lastAdoptedActorStatus() const { return lastAdoptedActorStatus_; }

  const VolumePipelineDiagnostics& pipelineDiagnostics() const { return pipelineDiagnostics_; }
  // The coordinator's newer reading between snapshots.
  void setPipelineDiagnostics(VolumePipelineDiagnostics diagnostics) { pipelineDiagnostics_ = std::move(diagnostics); }

 private:
  std::optional<std::uint64_t> lastPresentationRevision_;
  std::optional<std::int64_t> presentationScanGeneration_;
  std::optional<VolumeScanState> presentationInitialScanState_;
  std::optional<std::uint64_t> lastPresentationStatusRevision_;
  std::optional<VolumeActorScanStatus> lastAdoptedActorStatus_;
  VolumePipelineDiagnostics pipelineDiagnostics_ = VolumePipelineDiagnostics::empty();
};

}  // namespace quorrel
