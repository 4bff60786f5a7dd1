#pragma once

#include <cstdint>

namespace quorrel {

// A group's physical storage, measured on extents that could be read and reconciled exactly.
struct DuplicatePhysicalAllocation {
  std::int64_t sharedBytesWithinGroup = 0;  // already shared by two or more members (clones)
  std::int64_t distinctDuplicateBytes = 0;  // what deleting all copies but one would free

  friend bool operator==(const DuplicatePhysicalAllocation&, const DuplicatePhysicalAllocation&) = default;
};

}  // namespace quorrel
