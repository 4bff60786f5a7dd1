/*
 * Gives EACCES and EPERM each its own mechanism, keeping apart two codes that scanUnreadableReason
 * folds into a single permissionDenied.
 */
#include "core/coverage/records/ScanUnreadableDenialMechanism.h"

#include <cerrno>

namespace quorrel {

std::optional<ScanUnreadableDenialMechanism> scanUnreadableDenialMechanism(int errorNumber) noexcept {
  switch (errorNumber) {
    case EACCES:
      return ScanUnreadableDenialMechanism::posixOrACL;
    case EPERM:
      return ScanUnreadableDenialMechanism::mandatoryOrPrivacy;
    default:
      return std::nullopt;
  }
}

}  // namespace quorrel
