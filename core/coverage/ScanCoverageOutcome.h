#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How far a scan got: still running, the whole root enumerated with nothing skipped, ended with
// part of the tree not enumerated, or failed (also abandoned before enumeration, or aborted with a
// reason).
enum class ScanCoverageOutcome { inProgress, complete, partial, failed };

template <>
struct RawValueNames<ScanCoverageOutcome> {
  static constexpr std::array<std::string_view, 4> names{"in_progress", "complete", "partial", "failed"};
};

}  // namespace quorrel
