#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/duplicates/records/DuplicateCandidateObject.h"
#include "core/analysis/duplicates/records/DuplicatePhysicalAllocation.h"

namespace quorrel {

// Two or more physical objects whose contents were proven identical.
struct VerifiedDuplicateGroup {
  std::string id;  // identifier(rank): stable within one completed result
  std::int64_t logicalBytesPerObject = 0;
  std::vector<DuplicateCandidateObject> objects;  // sorted by first path
  // All objects' allocations but the smallest (negative ones as 0): the most that deleting every
  // copy but one could free, ignoring shared extents. 0 for empty files.
  std::int64_t allocatedBytesUpperBound = 0;
  bool allocatedByteUpperBoundOverflowed = false;  // the bound then holds Int64's largest value
  // Absent when the extents could not be reconciled: consumers then use the upper bound, never 0.
  std::optional<DuplicatePhysicalAllocation> physicalAllocation;

  // The identifier of the group at 1-based `rank`: "duplicate-000007" for 7.
  static std::string identifier(std::int64_t rank);

  friend bool operator==(const VerifiedDuplicateGroup&, const VerifiedDuplicateGroup&) = default;
};

}  // namespace quorrel
