#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/layout/SunburstLayoutEngine.h"
#include "Quorrel/search/InvestigationPresentationState.h"

namespace quorrel {

// One selected item as the sunburst marks it: the outline of its drawn slice, and a translucent
// wedge from that slice's ring out to the deepest ring drawn below it (only its own ring when
// the item itself is not drawn and an ancestor stands for it).
struct SunburstSelectionHighlight {
  SunburstLaidOutSlice selectedSlice;
  SunburstLaidOutSlice extendedSlice;

  friend bool operator==(const SunburstSelectionHighlight&, const SunburstSelectionHighlight&) = default;
};

// Which slices the sunburst marks over its picture: the selection resolved to drawn slices, and
// the slices a search emphasises, capped so a huge tree stays cheap to draw. Pure; any thread.
class SunburstHighlights {
 public:
  using Slice = SunburstLaidOutSlice;

  static constexpr std::size_t kEmphasisLimit = 5'000;

  struct Emphasis {
    std::vector<Slice> slices;  // layout order
    bool truncated = false;     // more slices qualified than the limit allowed
  };

  // One highlight per drawn slice that a selected path (in ascending order) resolves to, walking
  // up to its nearest drawn ancestor; several paths inside one slice give one highlight.
  static std::vector<SunburstSelectionHighlight> selection(std::span<const Slice> slices,
                                                           const std::set<std::string>& selected);
  // Excluding matches emphasises every slice that did not match, folders too; the other modes
  // the matches and the folders leading to them. Empty while the search is inactive.
  static Emphasis emphasis(std::span<const Slice> slices, const InvestigationPresentationState& search,
                           std::size_t limit);
};

}  // namespace quorrel
