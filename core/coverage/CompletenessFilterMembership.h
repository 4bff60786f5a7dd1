#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether a bounded filter restricts the items an analysis considers.
enum class CompletenessFilterMembership { wholeScope, boundedFilter };

template <>
struct RawValueNames<CompletenessFilterMembership> {
  static constexpr std::array<std::string_view, 2> names{"whole_scope", "bounded_filter"};
};

}  // namespace quorrel
