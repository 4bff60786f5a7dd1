#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether a volume's figures form one accounting: they fit the total, some needed ones are
// missing, or they contradict each other.
enum class StorageAccountingConsistency { consistent, indeterminate, inconsistent };

template <>
struct RawValueNames<StorageAccountingConsistency> {
  static constexpr std::array<std::string_view, 3> names{"consistent", "indeterminate", "inconsistent"};
};

}  // namespace quorrel
