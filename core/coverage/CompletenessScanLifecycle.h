#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The life of the scan behind a published tree, as the tree-path adapter sees it.
enum class CompletenessScanLifecycle { inProgress, complete, aborted, failed };

template <>
struct RawValueNames<CompletenessScanLifecycle> {
  static constexpr std::array<std::string_view, 4> names{"in_progress", "complete", "aborted", "failed"};
};

}  // namespace quorrel
