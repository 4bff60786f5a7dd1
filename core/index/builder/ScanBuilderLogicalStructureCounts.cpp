/*
 * Turns nodes and children maps into counter figures and sums them with overflow checks. The
 * figures of a node start from those of its map, so one rule decides what a capacity counts for.
 * Figures from an allocation shape are copied as they are, with no new estimate. No state is kept:
 * each function returns a new value.
 */
#include "core/index/builder/ScanBuilderLogicalStructureCounts.h"

#include "platform/invariant/CheckedArithmetic.h"
#include "core/index/tree/IndexNodeChildren.h"
#include "core/index/tree/NodeName.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

std::uint64_t checkedSum(std::uint64_t left, std::uint64_t right) noexcept {
  return checkedAdd(left, right, "scan builder counts overflow");
}

}  // namespace

ScanBuilderLogicalStructureCounts ScanBuilderLogicalStructureCounts::ofChildDictionary(std::uint64_t capacity) noexcept {
  ScanBuilderLogicalStructureCounts counts;
  // An unallocated map counts for nothing, not even as one map, so no estimate is made for
  // capacity 0.
  if (capacity == 0) {
    return counts;
  }
  const std::int64_t estimate = estimatedChildDictionaryBytes(static_cast<std::int64_t>(capacity));
  // Checked before the cast to unsigned below, which would turn an estimate of -1 into 2^64 - 1
  // bytes.
  requireInvariant(estimate >= 0, "children map estimate beyond 64 bits");
  counts.childDictionaryCapacity = capacity;
  counts.allocatedChildDictionaryCount = 1;
  counts.childDictionaryEstimatedBytes = static_cast<std::uint64_t>(estimate);
  return counts;
}

ScanBuilderLogicalStructureCounts ScanBuilderLogicalStructureCounts::ofChildDictionaries(
    const IndexNodeAllocationShape& shape) noexcept {
  ScanBuilderLogicalStructureCounts counts;
  counts.childDictionaryCapacity = shape.childDictionaryCapacity;
  counts.allocatedChildDictionaryCount = shape.allocatedChildDictionaryCount;
  counts.childDictionaryEstimatedBytes = shape.childDictionaryEstimatedBytes;
  return counts;
}

ScanBuilderLogicalStructureCounts ScanBuilderLogicalStructureCounts::ofNode(NodeKind kind, std::size_t nameByteCount,
                                                                            bool hasChildren,
                                                                            std::uint64_t childDictionaryCapacity) noexcept {
  ScanBuilderLogicalStructureCounts counts = ofChildDictionary(childDictionaryCapacity);
  const bool directory = kind == NodeKind::directory;
  const bool heapBacked = NodeName::isHeapBackedLength(nameByteCount);
  counts.nodeCount = 1;
  counts.nameUTF8ByteCount = nameByteCount;
  counts.directoryNodeCount = directory ? 1 : 0;
  // `hasChildren` matters for directories only: a file passed with true still adds 0.
  counts.nonEmptyDirectoryNodeCount = directory && hasChildren ? 1 : 0;
  counts.heapBackedNameCount = heapBacked ? 1 : 0;
  // Both heap figures are set or neither: a 40-byte name adds 1 and 40 if NodeName's rule puts
  // that length on the heap, else 0 and 0.
  counts.heapBackedNameUTF8ByteCount = heapBacked ? nameByteCount : 0;
  return counts;
}

ScanBuilderLogicalStructureCounts ScanBuilderLogicalStructureCounts::adding(
    const ScanBuilderLogicalStructureCounts& other) const noexcept {
  // Positional, in the order the header declares the fields: they share one type, so two swapped
  // lines would compile and mix up the counters.
  return {checkedSum(nodeCount, other.nodeCount),
          checkedSum(nameUTF8ByteCount, other.nameUTF8ByteCount),
          checkedSum(directoryNodeCount, other.directoryNodeCount),
          checkedSum(nonEmptyDirectoryNodeCount, other.nonEmptyDirectoryNodeCount),
          checkedSum(childDictionaryCapacity, other.childDictionaryCapacity),
          checkedSum(allocatedChildDictionaryCount, other.allocatedChildDictionaryCount),
          checkedSum(childDictionaryEstimatedBytes, other.childDictionaryEstimatedBytes),
          checkedSum(heapBackedNameCount, other.heapBackedNameCount),
          checkedSum(heapBackedNameUTF8ByteCount, other.heapBackedNameUTF8ByteCount)};
}

}  // namespace quorrel
