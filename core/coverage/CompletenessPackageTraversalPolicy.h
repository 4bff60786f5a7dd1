#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How a scan treats packages (bundles): anything but descending into them and counting them once leaves the tree
// incomplete.
enum class CompletenessPackageTraversalPolicy { descendAndAccountExactlyOnce, skipDescendants, unknown };

template <>
struct RawValueNames<CompletenessPackageTraversalPolicy> {
  static constexpr std::array<std::string_view, 3> names{"descend_and_account_exactly_once", "skip_descendants",
                                                         "unknown"};
};

}  // namespace quorrel
