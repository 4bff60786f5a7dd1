#pragma once

#include <cstdint>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Memory figures of node storages and their child maps, as the allocation tracker and the path
// edits count them. Sums stop the process on overflow.
struct IndexNodeAllocationShape {
  std::uint64_t nodeCount = 0;
  std::uint64_t childDictionaryCapacity = 0;
  std::uint64_t allocatedChildDictionaryCount = 0;  // maps with a non-zero capacity
  std::uint64_t childDictionaryEstimatedBytes = 0;

  // The child map figures of one storage (node count 0): its capacity, 1 allocated map when the
  // capacity is non-zero, and estimatedChildDictionaryBytes of the capacity.
  static IndexNodeAllocationShape childMapOf(IndexNodeView node) noexcept;

  IndexNodeAllocationShape adding(const IndexNodeAllocationShape& other) const noexcept;

  friend bool operator==(const IndexNodeAllocationShape&, const IndexNodeAllocationShape&) = default;
};

// One change of an allocation shape: what went and what came.
struct IndexNodePathDictionaryChange {
  IndexNodeAllocationShape removed;
  IndexNodeAllocationShape added;

  friend bool operator==(const IndexNodePathDictionaryChange&, const IndexNodePathDictionaryChange&) = default;
};

}  // namespace quorrel
