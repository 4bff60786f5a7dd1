#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why an item could not be read.
enum class ScanUnreadableReason { permissionDenied, notFound, inputOutput, enumerationTimedOut, other };

template <>
struct RawValueNames<ScanUnreadableReason> {
  static constexpr std::array<std::string_view, 5> names{"permission_denied", "not_found", "io_error",
                                                         "enumeration_timeout", "other"};
};

// The reason for a failed file-system call, from its errno: EPERM and EACCES are
// permissionDenied, ENOENT notFound, EIO, ENXIO and ENODEV inputOutput, anything else other.
// Never enumerationTimedOut: the scanner assigns that itself when a directory read runs out of time.
ScanUnreadableReason scanUnreadableReason(int errorNumber) noexcept;

}  // namespace quorrel
