/*
 * Words a verified group from its own figures, sending byte counts through one size formatter so
 * that reclaim, per-copy and shared sizes read alike.
 */
#include "Quorrel/duplicates/DuplicateGroupTexts.h"

#include <algorithm>

#include "platform/format/ByteCountFormatter.h"
#include "platform/text/CountedNoun.h"

namespace quorrel {

std::string duplicateSizeText(std::int64_t bytes) { return formatFileByteCount(std::max<std::int64_t>(bytes, 0)); }

std::string duplicateReclaimText(const VerifiedDuplicateGroup& group) {
  // A measured allocation allows a plain statement; without it the figure is just an upper bound,
  // and the wording says so.
  if (group.physicalAllocation) {
    return "Frees " + duplicateSizeText(group.physicalAllocation->distinctDuplicateBytes);
  }
  return "Frees up to " + duplicateSizeText(group.allocatedBytesUpperBound) + " (not measured)";
}

std::string duplicateCopySummaryText(const VerifiedDuplicateGroup& group, std::int64_t pathCount) {
  constexpr std::string_view separator = " \u00B7 ";
  const auto objectCount = static_cast<std::int64_t>(group.objects.size());
  std::string text = countedNoun(objectCount, "copy", "copies");
  text += separator;
  text += duplicateSizeText(group.logicalBytesPerObject) + " each";
  // A path count that differs from the object count shows hard links: 3 objects with 5 paths add
  // "5 paths including hard links", while 3 with 3 add nothing.
  if (pathCount != objectCount) {
    text += separator;
    text += countedNoun(pathCount, "path", "paths") + " including hard links";
  }
  if (group.physicalAllocation && group.physicalAllocation->sharedBytesWithinGroup > 0) {
    text += separator;
    text += duplicateSizeText(group.physicalAllocation->sharedBytesWithinGroup) + " already shared on disk";
  }
  return text;
}

// Supplies the kind of count the copy summary compares with its objects; an object without paths
// adds zero.
std::int64_t duplicatePathCount(const VerifiedDuplicateGroup& group) {
  std::int64_t count = 0;
  for (const DuplicateCandidateObject& object : group.objects) {
    count += static_cast<std::int64_t>(object.paths.size());
  }
  return count;
}

std::string duplicateGroupAccessibilityLabel(const VerifiedDuplicateGroup& group) {
  return duplicateReclaimText(group) + ", " + std::to_string(group.objects.size()) + " exact copies, " +
         duplicateSizeText(group.logicalBytesPerObject) + " each";
}

}  // namespace quorrel
