/*
 * Gathers the actors of the handles that are active now and has memoryTimeline_ apply its setting
 * to them.
 */
#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

void AppCoordinator::applyMemoryTimelineSetting() {
  std::vector<std::shared_ptr<CoordinatedVolumeActor>> active;
  for (const auto& [rootURL, handle] : handles_) {
    if (handle.isActive()) {
      active.push_back(handle.actor);
    }
  }
  memoryTimeline_.applyMemoryTimelineSetting(active);
}

}  // namespace quorrel
