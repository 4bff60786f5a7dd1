/*
 * Books a resized children map as one map leaving and one entering: a capacity going from 8 to 4
 * removes the figures for 8 and adds those for 4.
 */
#include "core/index/builder/ScanBuilderRemovalResult.h"

namespace quorrel {

void ScanBuilderRemovalResult::addChildDictionaryResize(std::uint64_t from, std::uint64_t to) noexcept {
  if (!removed || from == to) {
    return;
  }
  const auto before = ScanBuilderLogicalStructureCounts::ofChildDictionary(from);
  const auto after = ScanBuilderLogicalStructureCounts::ofChildDictionary(to);
  structureChange = structureChange.adding({before, after});
  representationChange = representationChange.adding(
      {ScanBuilderRepresentationCounts::asMutable(before), ScanBuilderRepresentationCounts::asMutable(after)});
}

}  // namespace quorrel
