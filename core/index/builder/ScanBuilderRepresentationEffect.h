#pragma once

#include <cstdint>

#include "core/index/builder/ScanBuilderLogicalStructureCounts.h"
#include "core/index/builder/ScanBuilderRepresentationCounts.h"

namespace quorrel {

// How one insertion's logical change shows in the representation counters. Most insertions add
// nodes of one representation only, so they name that case and the change is derived from the
// logical change; the rest carry the exact representation change.
class ScanBuilderRepresentationEffect {
 public:
  enum class Case : std::uint8_t {
    exact,                 // carries the representation change itself
    none,                  // the representation does not change
    mutableAddition,       // everything added is shells
    sealedAddition,        // everything added is sealed nodes
    sealedStructureDelta,  // sealed nodes were replaced by other sealed nodes
  };

  static ScanBuilderRepresentationEffect exact(const ScanBuilderRepresentationChange& change) noexcept {
    return {Case::exact, change};
  }
  static ScanBuilderRepresentationEffect none() noexcept { return {Case::none, {}}; }
  static ScanBuilderRepresentationEffect mutableAddition() noexcept { return {Case::mutableAddition, {}}; }
  static ScanBuilderRepresentationEffect sealedAddition() noexcept { return {Case::sealedAddition, {}}; }
  static ScanBuilderRepresentationEffect sealedStructureDelta() noexcept { return {Case::sealedStructureDelta, {}}; }

  Case kind() const noexcept { return case_; }
  // The carried change (zero unless the case is exact).
  const ScanBuilderRepresentationChange& exactChange() const noexcept { return change_; }

  // The representation change for the insertion's logical change `structureChange`: zero for
  // none. An addition whose logical change removes anything stops the process.
  ScanBuilderRepresentationChange resolved(const ScanBuilderLogicalStructureChange& structureChange) const noexcept;

  // Always exact: this effect's change (derived from `structureChange` for the derived cases,
  // without the addition check) plus `extra`.
  ScanBuilderRepresentationEffect adding(const ScanBuilderRepresentationChange& extra,
                                         const ScanBuilderLogicalStructureChange& structureChange) const noexcept;

  friend bool operator==(const ScanBuilderRepresentationEffect&, const ScanBuilderRepresentationEffect&) = default;

 private:
  ScanBuilderRepresentationEffect(Case effectCase, const ScanBuilderRepresentationChange& change) noexcept
      : case_(effectCase), change_(change) {}

  ScanBuilderRepresentationChange derived(const ScanBuilderLogicalStructureChange& structureChange) const noexcept;

  Case case_;
  ScanBuilderRepresentationChange change_;
};

}  // namespace quorrel
