/*
 * Folds a capacity change of a children map into a removal's result, editing it in place, unless
 * nothing was removed.
 */
#include "core/index/ScanBuilderRemovalResult.h"

namespace quorrel {

ScanBuilderRemovalResult ScanBuilderRemovalResult::addingChildDictionaryResize(std::uint64_t from,
                                                                               std::uint64_t to) && {
  if (!removed || from == to) {
    return std::move(*this);
  }
  const auto before = ScanBuilderLogicalStructureCounts::ofChildDictionary(from);
  const auto after = ScanBuilderLogicalStructureCounts::ofChildDictionary(to);
  structureChange = structureChange.adding({before, after});
  representationChange = representationChange.adding(
      {ScanBuilderRepresentationCounts::asMutable(before), ScanBuilderRepresentationCounts::asMutable(after)});
  // Even in an && method *this is an lvalue, so without the move the result would be copied.
  return std::move(*this);
}

}  // namespace quorrel
