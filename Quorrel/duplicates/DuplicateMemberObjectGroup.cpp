/*
 * Turns a group's objects into members that carry their own paths and sizes, then derives the
 * hard-link texts and sibling paths from those members. Paths within one member name the same file
 * on disk.
 */
#include "Quorrel/duplicates/DuplicateMemberObjectGroup.h"

#include <algorithm>

#include "Quorrel/duplicates/DuplicateGroupTexts.h"

namespace quorrel {

std::vector<DuplicateMemberObjectGroup> DuplicateMemberObjectGroup::of(const VerifiedDuplicateGroup& group) {
  std::vector<DuplicateMemberObjectGroup> members;
  members.reserve(group.objects.size());
  for (const DuplicateCandidateObject& object : group.objects) {
    // The first path serves as the id; the emptiness test is needed because front() on an empty
    // vector is undefined.
    members.push_back({.id = object.paths.empty() ? std::string() : object.paths.front(),
                       .paths = object.paths,
                       .pathObservations = object.pathObservations,
                       .allocatedBytes = object.allocatedBytes,
                       .logicalBytes = object.logicalBytes,
                       .diskLinkCount = object.linkCount});
  }
  return members;
}

std::set<std::string> linkedSiblingPaths(const std::optional<std::string>& selectedPath,
                                         const std::vector<DuplicateMemberObjectGroup>& members) {
  if (!selectedPath) {
    return {};
  }
  const auto holder = std::ranges::find_if(
      members, [&](const DuplicateMemberObjectGroup& member) { return std::ranges::count(member.paths, *selectedPath) > 0; });
  // No siblings exist when no member holds the selection or when its path is the member's sole
  // one.
  if (holder == members.end() || holder->paths.size() < 2) {
    return {};
  }
  std::set<std::string> siblings(holder->paths.begin(), holder->paths.end());
  // Selecting b in a member with paths a, b and c leaves a and c.
  siblings.erase(*selectedPath);
  return siblings;
}

std::string linkedPathSummary(const DuplicateMemberObjectGroup& member) {
  const auto pathCount = static_cast<std::int64_t>(member.paths.size());
  std::string text = std::to_string(pathCount) + (pathCount == 1 ? " linked path" : " linked paths");
  // The disk may hold links the scan did not list: 2 paths against a link count of 3 give "2
  // linked paths in this scan (3 on disk)".
  if (pathCount < member.diskLinkCount) {
    text += " in this scan (" + std::to_string(member.diskLinkCount) + " on disk)";
  }
  return text;
}

// Takes a zero-based index: 0 in a member with 3 paths reads "path 1 of 3 linked paths".
std::string linkedPathPosition(std::size_t index, const DuplicateMemberObjectGroup& member) {
  return "path " + std::to_string(index + 1) + " of " + std::to_string(member.paths.size()) + " linked paths";
}

// The allocation is stated once since the linked paths share it; the data remains while another
// link is left.
std::string sharedObjectCaption(const DuplicateMemberObjectGroup& member) {
  return "1 file on disk \u00B7 " + linkedPathSummary(member) + " \u00B7 allocated " +
         duplicateSizeText(member.allocatedBytes) + " once \u2014 deleting one path does not free space";
}

}  // namespace quorrel
