/*
 * Folds a capacity change of a shell's children map into an insertion's result, as both a logical
 * and a representation change.
 */
#include "core/index/ScanBuilderInsertResult.h"

namespace quorrel {
namespace {

// The map figures of two capacities as the shells' side of a representation change.
ScanBuilderRepresentationChange mutableResize(const ScanBuilderLogicalStructureCounts& from,
                                              const ScanBuilderLogicalStructureCounts& to) noexcept {
  return {ScanBuilderRepresentationCounts::asMutable(from), ScanBuilderRepresentationCounts::asMutable(to)};
}

}  // namespace

ScanBuilderInsertResult ScanBuilderInsertResult::addingChildDictionaryResize(std::uint64_t from,
                                                                             std::uint64_t to) const noexcept {
  if (!changed || from == to) {
    return *this;
  }
  // The old capacity's figures are taken away and the new one's added: 0 to 4 removes nothing and
  // adds one map.
  const auto before = ScanBuilderLogicalStructureCounts::ofChildDictionary(from);
  const auto after = ScanBuilderLogicalStructureCounts::ofChildDictionary(to);
  ScanBuilderInsertResult result = *this;
  // Reads this object's structureChange, not the copy's, so the effect is combined with the
  // figures from before the resize.
  result.representationEffect = representationEffect.adding(mutableResize(before, after), structureChange);
  result.structureChange = structureChange.adding({before, after});
  return result;
}

}  // namespace quorrel
