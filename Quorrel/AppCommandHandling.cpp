#include "Quorrel/AppCommandHandling.h"

#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"

namespace quorrel {

std::shared_ptr<QuorrelCLICommandHandling> makeCommandHandling(const std::shared_ptr<AppCoordinator>& coordinator,
                                                               std::shared_ptr<QuorrelCLIAnalyticsRouting> analytics) {
  // The app opens viewer windows, so it serves the viewer commands the headless service refuses.
  return QuorrelCLICommandHandlers::make(
      {.coordinator = coordinator, .viewerWindows = true, .analytics = std::move(analytics)});
}

}  // namespace quorrel
