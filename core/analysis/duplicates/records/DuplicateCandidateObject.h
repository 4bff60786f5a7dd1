#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/analysis/duplicates/records/DuplicatePathObservation.h"
#include "core/analysis/duplicates/records/DuplicatePhysicalIdentity.h"

namespace quorrel {

// One physical object of a verified group, with every path kept for it. The sizes and the link
// count are those of its first observation.
struct DuplicateCandidateObject {
  DuplicatePhysicalIdentity identity;
  std::int64_t logicalBytes = 0;
  std::int64_t allocatedBytes = 0;
  std::uint32_t linkCount = 0;
  std::vector<DuplicatePathObservation> pathObservations;  // sorted by path; never empty
  std::vector<std::string> paths;                          // the path of each observation, same order

  friend bool operator==(const DuplicateCandidateObject&, const DuplicateCandidateObject&) = default;
};

}  // namespace quorrel
