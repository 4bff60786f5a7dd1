#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How well a scan's enumeration can stand for the whole volume.
enum class StorageEnumerationCoverage { complete, partial, unavailable };

template <>
struct RawValueNames<StorageEnumerationCoverage> {
  static constexpr std::array<std::string_view, 3> names{"complete", "partial", "unavailable"};
};

}  // namespace quorrel
