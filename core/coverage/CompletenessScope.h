#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What part of a scan root a figure covers.
enum class CompletenessScope { wholeRoot, subtree, boundedFilter };

template <>
struct RawValueNames<CompletenessScope> {
  static constexpr std::array<std::string_view, 3> names{"whole_root", "subtree", "bounded_filter"};
};

}  // namespace quorrel
