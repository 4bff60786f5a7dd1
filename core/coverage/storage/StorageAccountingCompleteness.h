#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How complete a storage-accounting result is.
enum class StorageAccountingCompleteness { complete, partial, unavailable };

template <>
struct RawValueNames<StorageAccountingCompleteness> {
  static constexpr std::array<std::string_view, 3> names{"complete", "partial", "unavailable"};
};

}  // namespace quorrel
