#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What part of the volume a scan covered.
enum class StorageAccountingScanScope { wholeVolume, subtree, unknown };

template <>
struct RawValueNames<StorageAccountingScanScope> {
  static constexpr std::array<std::string_view, 3> names{"whole_volume", "subtree", "unknown"};
};

}  // namespace quorrel
