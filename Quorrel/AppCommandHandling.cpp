#include "Quorrel/AppCommandHandling.h"

#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"

namespace quorrel {

std::shared_ptr<QuorrelCLICommandHandling> makeCommandHandling(const std::shared_ptr<AppCoordinator>& coordinator) {
  // The app has no viewer window yet, so it answers the viewer commands as the headless service does.
  return QuorrelCLICommandHandlers::make({.coordinator = coordinator, .viewerWindows = false});
}

}  // namespace quorrel
