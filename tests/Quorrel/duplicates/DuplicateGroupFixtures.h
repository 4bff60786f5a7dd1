/*
 * Builds duplicate groups in memory, so tests can use them with no files on disk. A test lists
 * objects by their paths, and the builder fills in the identity, sizes, link count and one
 * observation per path so that all of these agree with each other.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"

namespace quorrel::testing {

// One object of a test group: its paths, and the link count on disk (the path count when 0).
struct DuplicateTestObject {
  std::vector<std::string> paths;
  std::uint32_t diskLinks = 0;
  std::int64_t allocatedBytes = 4096;
};

// A verified group of `logicalBytes` per object, measured when `physical` is given.
inline VerifiedDuplicateGroup duplicateTestGroup(std::string id, std::int64_t logicalBytes,
                                                 std::vector<DuplicateTestObject> objects,
                                                 std::optional<DuplicatePhysicalAllocation> physical = std::nullopt,
                                                 std::int64_t upperBound = 0) {
  VerifiedDuplicateGroup group;
  group.id = std::move(id);
  group.logicalBytesPerObject = logicalBytes;
  group.physicalAllocation = physical;
  group.allocatedBytesUpperBound = upperBound;
  // Raised before each use, so the first object gets 101 and the second 102. Identities differ
  // within a group, but the count starts again for the next group.
  std::uint64_t inode = 100;
  for (DuplicateTestObject& object : objects) {
    DuplicateCandidateObject candidate;
    candidate.identity = {1, ++inode};
    candidate.logicalBytes = logicalBytes;
    candidate.allocatedBytes = object.allocatedBytes;
    // Two paths with diskLinks 0 give a link count of 2. With diskLinks 3 they give 3, which
    // describes an object that has one more link than the group lists.
    candidate.linkCount = object.diskLinks == 0 ? static_cast<std::uint32_t>(object.paths.size()) : object.diskLinks;
    for (const std::string& path : object.paths) {
      DuplicatePathObservation observation;
      observation.path = path;
      observation.identity = candidate.identity;
      observation.logicalBytes = logicalBytes;
      observation.allocatedBytes = object.allocatedBytes;
      observation.linkCount = candidate.linkCount;
      candidate.pathObservations.push_back(observation);
    }
    // Moved only after the loop above, which still reads these paths.
    candidate.paths = std::move(object.paths);
    group.objects.push_back(std::move(candidate));
  }
  return group;
}

}  // namespace quorrel::testing
