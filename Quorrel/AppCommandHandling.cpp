#include "Quorrel/AppCommandHandling.h"

#include "tools/quorrel-service/HeadlessCommandHandlers.h"

namespace quorrel {

std::shared_ptr<QuorrelCLICommandHandling> makeCommandHandling(const std::shared_ptr<AppCoordinator>&) {
  // Until the coordinator's handlers are routed, "health" is answered and the rest refused.
  return std::make_shared<HeadlessCommandHandlers>();
}

}  // namespace quorrel
