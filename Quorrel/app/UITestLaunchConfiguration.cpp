/*
 * Yields no configuration, so the harness check depends on its variable alone.
 */
#include "Quorrel/app/UITestLaunchConfiguration.h"

namespace quorrel {

std::optional<UITestLaunchConfiguration> UITestLaunchConfiguration::current() { return std::nullopt; }

}  // namespace quorrel
