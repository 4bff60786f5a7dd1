#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a storage accounting says about reclaimable space: always unknown, as aggregate figures
// cannot tell what deleting would free.
enum class StorageReclaimEstimate { unknown };

template <>
struct RawValueNames<StorageReclaimEstimate> {
  static constexpr std::array<std::string_view, 1> names{"unknown"};
};

}  // namespace quorrel
