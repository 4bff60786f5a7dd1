#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::observeAccessWaitTracker(const AccessWaitTracker& tracker) {
  accessWaitActiveToken.reset();
  accessWaitLastResolvedToken.reset();
  // The tokens belong to the model, so a handler never runs after the model is gone.
  accessWaitActiveToken = tracker.observeActive(
      [this](const std::optional<AccessWaitTracker::Interval>& interval) { accessWaitActive = interval; });
  accessWaitLastResolvedToken = tracker.observeLastResolved(
      [this](const std::optional<AccessWaitTracker::Interval>& interval) { accessWaitLastResolved = interval; });
}

}  // namespace quorrel
