/*
 * Chooses a launch's first window in two stages: decideLaunchSurface settles only whether to wait,
 * and leaves the choice of window to decideDeferredLaunchSurface.
 */
#include "Quorrel/app/LaunchSurfaceDecision.h"

namespace quorrel {

LaunchSurfaceDecision decideLaunchSurface(const LaunchSurfaceInputs& inputs) {
  if (inputs.statusMenuShows &&
      (inputs.origin == ApplicationLaunchOrigin::commandLine || inputs.trigger == ApplicationLaunchTrigger::automatic)) {
    return {LaunchSurfaceDecision::Kind::deferUntilFirstInteraction, {}};
  }
  return decideDeferredLaunchSurface(inputs);
}

// The order of the tests is their priority: a Recovery session gets its own picker even when no
// first-run marker exists.
LaunchSurfaceDecision decideDeferredLaunchSurface(const LaunchSurfaceInputs& inputs) {
  using Kind = LaunchSurfaceDecision::Kind;
  if (inputs.isRecoverySession) {
    return {Kind::recoveryScanLocationPicker, {}};
  }
  if (inputs.automaticPromptsSuppressed) {
    return {Kind::scanLocationPicker, {}};
  }
  if (!inputs.firstRunMarkerExists) {
    return {Kind::initialSetup, {}};
  }
  if (inputs.pendingTopics.empty()) {
    return {Kind::scanLocationPicker, {}};
  }
  return {Kind::featureGuide, inputs.pendingTopics};
}

}  // namespace quorrel
