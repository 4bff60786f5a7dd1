#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why an item is a filesystem boundary of a scan: the root of another mounted filesystem, or an
// item whose filesystem identity could not be read.
enum class ScanCoverageBoundaryReason { mountBoundary, filesystemIdentityUnavailable };

template <>
struct RawValueNames<ScanCoverageBoundaryReason> {
  static constexpr std::array<std::string_view, 2> names{"mount_boundary", "filesystem_identity_unavailable"};
};

}  // namespace quorrel
