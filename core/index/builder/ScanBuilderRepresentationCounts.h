#pragma once

#include <cstdint>

#include "core/index/builder/ScanBuilderLogicalStructureCounts.h"

namespace quorrel {

// The logical figures of a scan builder's tree split between its mutable directory shells and its
// sealed (immutable) nodes. The sealed-subtree-root figures are kept for the record's shape and
// stay 0: no change of the builder carries them.
struct ScanBuilderRepresentationCounts {
  std::uint64_t mutableNodeShellCount = 0;
  std::uint64_t mutableNodeShellNameUTF8ByteCount = 0;
  std::uint64_t sealedImmutableNodeCount = 0;
  std::uint64_t sealedImmutableNameUTF8ByteCount = 0;
  std::uint64_t mutableChildDictionaryCapacity = 0;
  std::uint64_t mutableAllocatedChildDictionaryCount = 0;
  std::uint64_t mutableChildDictionaryEstimatedBytes = 0;
  std::uint64_t sealedChildDictionaryCapacity = 0;
  std::uint64_t sealedAllocatedChildDictionaryCount = 0;
  std::uint64_t sealedChildDictionaryEstimatedBytes = 0;
  std::uint64_t sealedSubtreeRootCount = 0;
  std::uint64_t sealedSubtreeRootNameUTF8ByteCount = 0;

  static constexpr ScanBuilderRepresentationCounts zero() noexcept { return {}; }

  // The node count, name bytes and three map figures of `counts`, as shells or as sealed nodes.
  static ScanBuilderRepresentationCounts asMutable(const ScanBuilderLogicalStructureCounts& counts) noexcept;
  static ScanBuilderRepresentationCounts asSealed(const ScanBuilderLogicalStructureCounts& counts) noexcept;

  // Field by field; an overflow stops the process.
  ScanBuilderRepresentationCounts adding(const ScanBuilderRepresentationCounts& other) const noexcept;

  friend bool operator==(const ScanBuilderRepresentationCounts&, const ScanBuilderRepresentationCounts&) = default;
};

// One change of the representation counters.
struct ScanBuilderRepresentationChange {
  ScanBuilderRepresentationCounts removed;
  ScanBuilderRepresentationCounts added;

  ScanBuilderRepresentationChange adding(const ScanBuilderRepresentationChange& other) const noexcept {
    return {removed.adding(other.removed), added.adding(other.added)};
  }

  friend bool operator==(const ScanBuilderRepresentationChange&, const ScanBuilderRepresentationChange&) = default;
};

}  // namespace quorrel
