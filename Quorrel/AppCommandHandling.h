#pragma once

#include <memory>

#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

// The handlers that carry out the `quorrel` command's requests in this app.
std::shared_ptr<QuorrelCLICommandHandling> makeCommandHandling(const std::shared_ptr<AppCoordinator>& coordinator);

}  // namespace quorrel
