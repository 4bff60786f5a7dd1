#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::abortScan() {
  if (!volumeActor) {
    return;
  }
  scanState = ScanState::aborted;
  scanFailureReason = std::nullopt;
  // Shown at once; but a scan that ended just before the press, or an abort that timed out, is
  // not aborted: then the actor's own status is shown again.
  using Outcome = CoordinatedVolumeActor::ScanAbortOutcome;
  volumeActor->requestScanAbort(services_.mainQueue, [self = weakRef()](Outcome outcome) {
    const auto model = self.lock();
    if (!model || outcome == Outcome::aborted) {
      return;
    }
    model->volumeActor->scanStatus(model->services_.mainQueue, [self](VolumeActorScanStatus status) {
      if (const auto current = self.lock()) {
        current->presentationIntake().forgetAdoptedActorStatus();
        current->applyActorStatus(status);
      }
    });
  });
}

void ViewerViewModel::applyActorScanState(ScanState state) {
  switch (state) {
    case ScanState::scanning: scanStateDidChange(); break;
    case ScanState::aborted: scanState = ScanState::aborted; break;
    case ScanState::complete:
      scanState = ScanState::complete;
      scanFailureReason = std::nullopt;
      break;
  }
}

}  // namespace quorrel
