#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/analysis/duplicates/records/DuplicatePhysicalAllocation.h"

namespace quorrel {

// One verified group while the result is assembled, with the figures it is ranked by.
struct DuplicateResultRow {
  std::vector<std::int64_t> candidateIndices;  // in the order verification returned them
  std::int64_t reclaim = 0;                    // the allocated-bytes upper bound
  bool overflow = false;                       // the bound overflowed
  std::optional<DuplicatePhysicalAllocation> physicalAllocation = std::nullopt;  // absent when unattributed

  friend bool operator==(const DuplicateResultRow&, const DuplicateResultRow&) = default;
};

}  // namespace quorrel
