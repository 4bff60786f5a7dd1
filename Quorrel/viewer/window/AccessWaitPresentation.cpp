/*
 * Reduces an open and a resolved interval to the one state to show, so a new wait hides the
 * previous result.
 */
#include "Quorrel/viewer/window/AccessWaitPresentation.h"

namespace quorrel {

std::optional<AccessWaitPresentation> AccessWaitPresentation::derive(
    const std::optional<AccessWaitInterval>& active,
    const std::optional<AccessWaitInterval>& lastResolved) {
  if (active) {
    return AccessWaitPresentation{State::active, active->kind, 0, {}};
  }
  if (!lastResolved) {
    return std::nullopt;
  }
  // Without an end the age of the note could not be reckoned, so such an interval shows nothing.
  if (lastResolved->outcome == AccessWaitOutcome::cancelled && lastResolved->endedAt) {
    return AccessWaitPresentation{State::cancelled, lastResolved->kind, 0, *lastResolved->endedAt};
  }
  if (lastResolved->outcome == AccessWaitOutcome::failed) {
    return AccessWaitPresentation{State::failed, lastResolved->kind, lastResolved->id, {}};
  }
  return std::nullopt;
}

}  // namespace quorrel
