#pragma once

#include <cstdint>

#include "core/index/builder/ScanBuilderLogicalStructureCounts.h"
#include "core/index/builder/ScanBuilderRepresentationEffect.h"

namespace quorrel {

// What one insertion into a scan builder did: the size and file-count change it made to its
// ancestors and the exact change of the builder's counters.
struct ScanBuilderInsertResult {
  std::int64_t delta = 0;
  std::int64_t fileCountDelta = 0;
  bool changed = false;
  ScanBuilderLogicalStructureChange structureChange;
  ScanBuilderRepresentationEffect representationEffect = ScanBuilderRepresentationEffect::none();

  // Adds the growth of a shell's children map from capacity `from` to `to` (when something
  // changed and the capacity did): to both logical halves, and to the mutable map figures of the
  // representation, which makes the effect exact.
  void addChildDictionaryResize(std::uint64_t from, std::uint64_t to) noexcept;
};

}  // namespace quorrel
