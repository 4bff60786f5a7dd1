#pragma once

#include <cstdint>
#include <optional>

#include "core/index/tree/IndexNode.h"
#include "core/index/builder/ScanBuilderLogicalStructureCounts.h"
#include "core/index/builder/ScanBuilderRepresentationCounts.h"

namespace quorrel {

// What one removal from a scan builder did.
struct ScanBuilderRemovalResult {
  bool removed = false;
  ScanBuilderLogicalStructureChange structureChange;
  ScanBuilderRepresentationChange representationChange;
  // A storage of the removed subtree, whose metadata associations the caller drops.
  std::optional<IndexNode> removedSnapshot;

  static ScanBuilderRemovalResult notRemoved() { return {}; }

  // Adds a shell's children map going from capacity `from` to `to` (when something was removed and
  // the capacity changed) to both logical halves and to the mutable map figures.
  void addChildDictionaryResize(std::uint64_t from, std::uint64_t to) noexcept;
};

}  // namespace quorrel
