/*
 * Folds a raw errno into a coarse reason; several codes share one result, so the original number
 * cannot be recovered from it.
 */
#include "core/coverage/records/ScanUnreadableReason.h"

#include <cerrno>

namespace quorrel {

ScanUnreadableReason scanUnreadableReason(int errorNumber) noexcept {
  switch (errorNumber) {
    case EPERM:
    case EACCES:
      return ScanUnreadableReason::permissionDenied;
    case ENOENT:
      return ScanUnreadableReason::notFound;
    case EIO:
    case ENXIO:
    case ENODEV:
      return ScanUnreadableReason::inputOutput;
    default:
      return ScanUnreadableReason::other;
  }
}

}  // namespace quorrel
