#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a scan root is: a volume's root or a folder.
enum class ScanRootKind { volume, directory };

template <>
struct RawValueNames<ScanRootKind> {
  static constexpr std::array<std::string_view, 2> names{"volume", "directory"};
};

}  // namespace quorrel
