/*
 * Sorts logical figures into shell or sealed counters and sums such records. asMutable and
 * asSealed each fill one side and leave the other at 0, so adding their results gives the figures
 * of a mixed tree. The counters are unsigned, which is why a change keeps removed and added
 * amounts apart instead of one signed difference.
 */
#include "core/index/builder/ScanBuilderRepresentationCounts.h"

#include "platform/invariant/CheckedArithmetic.h"

namespace quorrel {
namespace {

std::uint64_t sum(std::uint64_t left, std::uint64_t right) noexcept {
  return checkedAdd(left, right, "scan builder counts overflow");
}

}  // namespace

// Three nodes with 12 name bytes become 3 shells with 12 bytes, and no sealed nodes. The count of
// non-empty directories has no field here and is not carried over.
ScanBuilderRepresentationCounts ScanBuilderRepresentationCounts::asMutable(
    const ScanBuilderLogicalStructureCounts& counts) noexcept {
  ScanBuilderRepresentationCounts result;
  result.mutableNodeShellCount = counts.nodeCount;
  result.mutableNodeShellNameUTF8ByteCount = counts.nameUTF8ByteCount;
  result.mutableChildDictionaryCapacity = counts.childDictionaryCapacity;
  result.mutableAllocatedChildDictionaryCount = counts.allocatedChildDictionaryCount;
  result.mutableChildDictionaryEstimatedBytes = counts.childDictionaryEstimatedBytes;
  return result;
}

ScanBuilderRepresentationCounts ScanBuilderRepresentationCounts::asSealed(
    const ScanBuilderLogicalStructureCounts& counts) noexcept {
  ScanBuilderRepresentationCounts result;
  result.sealedImmutableNodeCount = counts.nodeCount;
  result.sealedImmutableNameUTF8ByteCount = counts.nameUTF8ByteCount;
  result.sealedChildDictionaryCapacity = counts.childDictionaryCapacity;
  result.sealedAllocatedChildDictionaryCount = counts.allocatedChildDictionaryCount;
  result.sealedChildDictionaryEstimatedBytes = counts.childDictionaryEstimatedBytes;
  return result;
}

ScanBuilderRepresentationCounts ScanBuilderRepresentationCounts::adding(
    const ScanBuilderRepresentationCounts& other) const noexcept {
  // The values are matched to fields by position, so their order must follow the declaration in
  // the header. All fields have one type: two swapped lines would still compile and mix up the
  // counters.
  return {sum(mutableNodeShellCount, other.mutableNodeShellCount),
          sum(mutableNodeShellNameUTF8ByteCount, other.mutableNodeShellNameUTF8ByteCount),
          sum(sealedImmutableNodeCount, other.sealedImmutableNodeCount),
          sum(sealedImmutableNameUTF8ByteCount, other.sealedImmutableNameUTF8ByteCount),
          sum(mutableChildDictionaryCapacity, other.mutableChildDictionaryCapacity),
          sum(mutableAllocatedChildDictionaryCount, other.mutableAllocatedChildDictionaryCount),
          sum(mutableChildDictionaryEstimatedBytes, other.mutableChildDictionaryEstimatedBytes),
          sum(sealedChildDictionaryCapacity, other.sealedChildDictionaryCapacity),
          sum(sealedAllocatedChildDictionaryCount, other.sealedAllocatedChildDictionaryCount),
          sum(sealedChildDictionaryEstimatedBytes, other.sealedChildDictionaryEstimatedBytes),
          sum(sealedSubtreeRootCount, other.sealedSubtreeRootCount),
          sum(sealedSubtreeRootNameUTF8ByteCount, other.sealedSubtreeRootNameUTF8ByteCount)};
}

}  // namespace quorrel
