/*
 * Decides whether a launch is a recovery one; the process overload only gathers the arguments and
 * the variable, and leaves the rule to the other.
 */
#include "Quorrel/app/RecoveryLaunch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/env/EnvironmentSwitch.h"

namespace quorrel {

bool isRecoveryLaunchRequested(std::span<const std::string> arguments, std::optional<std::string_view> environmentValue) {
  // Whole-argument match, tested first: the argument wins even when the variable says off.
  if (std::ranges::find(arguments, "--recovery-mode") != arguments.end()) {
    return true;
  }
  return environmentValue && EnvironmentSwitch::valueIsOn(*environmentValue);
}

bool isRecoveryLaunchRequested(int argc, const char* const* argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const char* value = std::getenv("QUORREL_RECOVERY_MODE");
  return isRecoveryLaunchRequested(arguments, value ? std::optional<std::string_view>(value) : std::nullopt);
}

}  // namespace quorrel
