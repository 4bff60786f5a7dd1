#pragma once

#include <cstddef>
#include <cstdint>

#include "core/index/tree/IndexNodeAllocationShape.h"
#include "core/index/records/NodeKind.h"

namespace quorrel {

// Figures of the nodes of a scan builder's tree, each summed over the nodes concerned. A node
// adds 1 node, its name bytes, 1 directory when it is one, 1 non-empty directory when it is a
// directory with children, its children map (capacity, 1 allocated map when the capacity is
// above 0, estimatedChildDictionaryBytes of the capacity) and, for a heap-backed name
// (NodeName's rule), 1 heap-backed name with its bytes.
struct ScanBuilderLogicalStructureCounts {
  std::uint64_t nodeCount = 0;
  std::uint64_t nameUTF8ByteCount = 0;
  std::uint64_t directoryNodeCount = 0;
  std::uint64_t nonEmptyDirectoryNodeCount = 0;
  std::uint64_t childDictionaryCapacity = 0;
  std::uint64_t allocatedChildDictionaryCount = 0;
  std::uint64_t childDictionaryEstimatedBytes = 0;
  std::uint64_t heapBackedNameCount = 0;
  std::uint64_t heapBackedNameUTF8ByteCount = 0;

  static constexpr ScanBuilderLogicalStructureCounts zero() noexcept { return {}; }

  // The figures of one node; `childDictionaryCapacity` is the capacity of its children map.
  static ScanBuilderLogicalStructureCounts ofNode(NodeKind kind, std::size_t nameByteCount, bool hasChildren,
                                                  std::uint64_t childDictionaryCapacity) noexcept;
  // Only the three map figures of a children map of that capacity.
  static ScanBuilderLogicalStructureCounts ofChildDictionary(std::uint64_t capacity) noexcept;
  // Only the three map figures of an allocation shape.
  static ScanBuilderLogicalStructureCounts ofChildDictionaries(const IndexNodeAllocationShape& shape) noexcept;

  // Field by field; an overflow stops the process.
  ScanBuilderLogicalStructureCounts adding(const ScanBuilderLogicalStructureCounts& other) const noexcept;
  bool isZero() const noexcept { return *this == zero(); }

  friend bool operator==(const ScanBuilderLogicalStructureCounts&, const ScanBuilderLogicalStructureCounts&) = default;
};

// One change of the logical counters: what left the tree and what entered it.
struct ScanBuilderLogicalStructureChange {
  ScanBuilderLogicalStructureCounts removed;
  ScanBuilderLogicalStructureCounts added;

  static constexpr ScanBuilderLogicalStructureChange zero() noexcept { return {}; }

  // Both halves summed field by field.
  ScanBuilderLogicalStructureChange adding(const ScanBuilderLogicalStructureChange& other) const noexcept {
    return {removed.adding(other.removed), added.adding(other.added)};
  }

  friend bool operator==(const ScanBuilderLogicalStructureChange&, const ScanBuilderLogicalStructureChange&) = default;
};

}  // namespace quorrel
