/*
 * Refuses either policy with the same error; the parameter is unnamed because nothing reads it,
 * and repeated calls change nothing.
 */
#include "platform/desktop/ActivationPolicy.h"

namespace quorrel {

std::expected<void, ActivationPolicyUnavailable> setActivationPolicy(ActivationPolicy) {
  return std::unexpected(ActivationPolicyUnavailable{
      "This desktop has no per-app switch between a taskbar app and a tray-only one; taskbar entries follow the "
      "app's windows."});
}

}  // namespace quorrel
