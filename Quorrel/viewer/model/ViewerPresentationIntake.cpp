/*
 * Decides what in an incoming snapshot or status is news to the viewer, by comparing it with what
 * was taken before. Snapshots and adopted statuses are tracked apart: takePresentation() never
 * touches the adopted status, and adoptActorStatus() never moves the revisions.
 */
#include "Quorrel/viewer/model/ViewerPresentationIntake.h"

#include <algorithm>

namespace quorrel {
namespace {

// Equal in what the viewer shows: the last triggers and the published version do not count.
bool viewerShowsSameStatus(const VolumeActorScanStatus& left, const VolumeActorScanStatus& right) {
  return left.rootPath == right.rootPath && left.tier == right.tier && left.scanState == right.scanState &&
         left.initialScanState == right.initialScanState && left.scanActivity == right.scanActivity &&
         left.recoveryTriggers == right.recoveryTriggers && left.degradationReason == right.degradationReason &&
         left.liveUpdatesPaused == right.liveUpdatesPaused && left.progress == right.progress && left.coverage == right.coverage;
}

}  // namespace

std::optional<ViewerPresentationIntake::Step> ViewerPresentationIntake::takePresentation(
    const VolumeStatusPresentationSnapshot& status) {
  if (lastPresentationRevision_ && *lastPresentationRevision_ >= status.revision) {
    return std::nullopt;
  }
  // Compared before the fields below are overwritten. The first snapshot sets both flags; if
  // revision 5 had status revision 3, then revision 7 with the same status revision and scan state
  // gives a step with both false, and a late 6 gives none.
  const Step step{
      .stateChanged = !presentationScanGeneration_ || *presentationScanGeneration_ != status.scanGeneration ||
                      !presentationInitialScanState_ ||
                      *presentationInitialScanState_ != status.scanStatus.initialScanState,
      .statusMoved = !lastPresentationStatusRevision_ || *lastPresentationStatusRevision_ < status.statusRevision,
  };
  lastPresentationRevision_ = status.revision;
  presentationScanGeneration_ = status.scanGeneration;
  presentationInitialScanState_ = status.scanStatus.initialScanState;
  // A newer snapshot may carry an older status revision, so the highest one seen is kept.
  lastPresentationStatusRevision_ = std::max(lastPresentationStatusRevision_.value_or(0), status.statusRevision);
  pipelineDiagnostics_ = status.pipelineDiagnostics;
  return step;
}

bool ViewerPresentationIntake::adoptActorStatus(const VolumeActorScanStatus& status) {
  // On a match the earlier status stays whole, with its own triggers and published version.
  if (lastAdoptedActorStatus_ && viewerShowsSameStatus(*lastAdoptedActorStatus_, status)) {
    return false;
  }
  lastAdoptedActorStatus_ = status;
  return true;
}

// Coverage takes part in the comparison above, so without this a status bringing the same
// restamped coverage would be adopted as a change. Does nothing while no status is adopted.
void ViewerPresentationIntake::restampCoverage(const std::optional<ScanCoverageSnapshot>& coverage) {
  if (lastAdoptedActorStatus_) {
    lastAdoptedActorStatus_->coverage = coverage;
  }
}

}  // namespace quorrel
