#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where a scanned item stands relative to the filesystem of the scan root.
enum class ScanFilesystemBoundary { sameFilesystem, differentFilesystem, identityUnavailable };

template <>
struct RawValueNames<ScanFilesystemBoundary> {
  static constexpr std::array<std::string_view, 3> names{"same_filesystem", "different_filesystem",
                                                         "identity_unavailable"};
};

}  // namespace quorrel
