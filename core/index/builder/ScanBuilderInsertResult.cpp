/*
 * Adds the resize of a children map to an insertion's result: two capacities become map figures,
 * which are summed onto what the result already holds.
 */
#include "core/index/builder/ScanBuilderInsertResult.h"

namespace quorrel {
namespace {

// The map figures of two capacities as the shells' side of a representation change.
ScanBuilderRepresentationChange mutableResize(const ScanBuilderLogicalStructureCounts& from,
                                              const ScanBuilderLogicalStructureCounts& to) noexcept {
  return {ScanBuilderRepresentationCounts::asMutable(from), ScanBuilderRepresentationCounts::asMutable(to)};
}

}  // namespace

void ScanBuilderInsertResult::addChildDictionaryResize(std::uint64_t from, std::uint64_t to) noexcept {
  if (!changed || from == to) {
    return;
  }
  const auto before = ScanBuilderLogicalStructureCounts::ofChildDictionary(from);
  const auto after = ScanBuilderLogicalStructureCounts::ofChildDictionary(to);
  // Runs before the next assignment because it takes `structureChange` as it stood without this
  // resize; in the other order the resize would already be in it.
  representationEffect = representationEffect.adding(mutableResize(before, after), structureChange);
  structureChange = structureChange.adding({before, after});
}

}  // namespace quorrel
