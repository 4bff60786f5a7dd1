#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/analysis/duplicates/records/DuplicatePathObservation.h"
#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"

namespace quorrel {

// One physical file object of a verified group with every path the scan reached it by: a copy of
// its own, or several hard links of one file, which deleting one of frees nothing.
struct DuplicateMemberObjectGroup {
  std::string id;  // the first path; "" without a path
  std::vector<std::string> paths;
  std::vector<DuplicatePathObservation> pathObservations;
  std::int64_t allocatedBytes = 0;
  std::int64_t logicalBytes = 0;
  std::int64_t diskLinkCount = 0;

  // One per object of the group, in its order.
  static std::vector<DuplicateMemberObjectGroup> of(const VerifiedDuplicateGroup& group);

  friend bool operator==(const DuplicateMemberObjectGroup&, const DuplicateMemberObjectGroup&) = default;
};

// The other paths of the object holding `selectedPath`; empty for a single-path object.
std::set<std::string> linkedSiblingPaths(const std::optional<std::string>& selectedPath,
                                         const std::vector<DuplicateMemberObjectGroup>& members);
// "2 linked paths", or "2 linked paths in this scan (3 on disk)" when the disk holds more.
std::string linkedPathSummary(const DuplicateMemberObjectGroup& member);
// "path 2 of 3 linked paths" for index 1.
std::string linkedPathPosition(std::size_t index, const DuplicateMemberObjectGroup& member);
// The caption of a hard-linked object's disclosure.
std::string sharedObjectCaption(const DuplicateMemberObjectGroup& member);

}  // namespace quorrel
