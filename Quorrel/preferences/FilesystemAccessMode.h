#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The first-run choice: look only (Read-Only Mode), or also allow clean-up actions.
enum class FilesystemAccessMode { readOnly, cleanupEnabled };

template <>
struct RawValueNames<FilesystemAccessMode> {
  static constexpr std::array<std::string_view, 2> names{"readOnly", "cleanupEnabled"};
};

}  // namespace quorrel
