#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How readable a scanned tree was: nothing known yet, no unreadable item at the end, some items
// unreadable, or the scan failed before producing any progress.
enum class ScanFilesystemReadability { unknown, readable, partiallyReadable, unreadable };

template <>
struct RawValueNames<ScanFilesystemReadability> {
  static constexpr std::array<std::string_view, 4> names{"unknown", "readable", "partially_readable", "unreadable"};
};

}  // namespace quorrel
