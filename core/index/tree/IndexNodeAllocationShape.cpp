/*
 * Derives the memory figures of a node's child map from its capacity and adds figures up field by
 * field, with an overflow check in each sum.
 */
#include "core/index/tree/IndexNodeAllocationShape.h"

#include "platform/invariant/CheckedArithmetic.h"

namespace quorrel {
namespace {

std::uint64_t checkedSum(std::uint64_t left, std::uint64_t right) noexcept {
  return checkedAdd(left, right, "allocation shape overflow");
}

}  // namespace

IndexNodeAllocationShape IndexNodeAllocationShape::childMapOf(IndexNodeView node) noexcept {
  const std::uint64_t capacity = node.children().capacity();
  if (capacity == 0) {
    return {};
  }
  // The bytes are those of a block in Layout::wide, whatever layout the map really has: capacity 1
  // gives {0, 1, 1, 12}, from a header of 8 and an entry of 4.
  return {0, capacity, 1, static_cast<std::uint64_t>(estimatedChildDictionaryBytes(static_cast<std::int64_t>(capacity)))};
}

IndexNodeAllocationShape IndexNodeAllocationShape::adding(const IndexNodeAllocationShape& other) const noexcept {
  return {checkedSum(nodeCount, other.nodeCount), checkedSum(childDictionaryCapacity, other.childDictionaryCapacity),
          checkedSum(allocatedChildDictionaryCount, other.allocatedChildDictionaryCount),
          checkedSum(childDictionaryEstimatedBytes, other.childDictionaryEstimatedBytes)};
}

}  // namespace quorrel
