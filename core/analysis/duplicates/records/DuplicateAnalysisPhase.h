#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where a run stands: inventory first, then partialHash and fullHash alternating while content is
// digested, complete last.
enum class DuplicateAnalysisPhase {
  inventory,    // walking the snapshots and reading file metadata
  partialHash,  // digesting head and tail samples
  fullHash,     // digesting the rest of the content and revalidating
  complete,     // result assembled
};

template <>
struct RawValueNames<DuplicateAnalysisPhase> {
  static constexpr std::array<std::string_view, 4> names{"inventory", "partialHash", "fullHash", "complete"};
};

}  // namespace quorrel
