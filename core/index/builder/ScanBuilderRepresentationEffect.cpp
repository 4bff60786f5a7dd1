/*
 * Turns an insertion's logical change into its representation change. The mapping for each case is
 * in derived; resolved puts a check before it, and adding folds its outcome into an exact effect.
 */
#include "core/index/builder/ScanBuilderRepresentationEffect.h"

#include "platform/invariant/Invariant.h"

namespace quorrel {

ScanBuilderRepresentationChange ScanBuilderRepresentationEffect::derived(
    const ScanBuilderLogicalStructureChange& structureChange) const noexcept {
  switch (case_) {
    case Case::exact:
      return change_;
    case Case::none:
      return {};
    case Case::mutableAddition:
      return {{}, ScanBuilderRepresentationCounts::asMutable(structureChange.added)};
    case Case::sealedAddition:
      return {{}, ScanBuilderRepresentationCounts::asSealed(structureChange.added)};
    case Case::sealedStructureDelta:
      return {ScanBuilderRepresentationCounts::asSealed(structureChange.removed),
              ScanBuilderRepresentationCounts::asSealed(structureChange.added)};
  }
  invariantFailure("unknown representation effect");
}

ScanBuilderRepresentationChange ScanBuilderRepresentationEffect::resolved(
    const ScanBuilderLogicalStructureChange& structureChange) const noexcept {
  if (case_ == Case::mutableAddition || case_ == Case::sealedAddition) {
    // For an addition, derived ignores the removed half, so a non-zero one would be lost without
    // this check.
    requireInvariant(structureChange.removed.isZero(), "an addition that removes nodes");
  }
  return derived(structureChange);
}

ScanBuilderRepresentationEffect ScanBuilderRepresentationEffect::adding(
    const ScanBuilderRepresentationChange& extra, const ScanBuilderLogicalStructureChange& structureChange) const noexcept {
  // The sum can mix shells and sealed nodes, which no derived case can express, so the result
  // carries the change itself.
  return exact(derived(structureChange).adding(extra));
}

}  // namespace quorrel
