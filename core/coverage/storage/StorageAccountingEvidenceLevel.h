#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How serious one line of storage-accounting evidence is.
enum class StorageAccountingEvidenceLevel { information, caution, problem };

template <>
struct RawValueNames<StorageAccountingEvidenceLevel> {
  static constexpr std::array<std::string_view, 3> names{"information", "caution", "problem"};
};

}  // namespace quorrel
