#pragma once

#include <memory>

#include "Quorrel/analytics/QuorrelCLIAnalyticsRouting.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

// The handlers that carry out the `quorrel` command's requests in this app; `analytics` is absent
// in a Recovery session.
std::shared_ptr<QuorrelCLICommandHandling> makeCommandHandling(const std::shared_ptr<AppCoordinator>& coordinator,
                                                               std::shared_ptr<QuorrelCLIAnalyticsRouting> analytics);

}  // namespace quorrel
