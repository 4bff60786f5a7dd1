/*
 * Tells whether a root took part in a run, with raw names listed in enumerator order.
 */
#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

enum class DuplicateAnalysisRootStatus { included, unavailable };

template <>
struct RawValueNames<DuplicateAnalysisRootStatus> {
  static constexpr std::array<std::string_view, 2> names{"included", "unavailable"};
};

}  // namespace quorrel
