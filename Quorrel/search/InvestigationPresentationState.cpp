/*
 * Chooses how a row is shown from the filter mode and from whether its path is among the matches
 * or their context; an inactive state shows rows as standard without looking at either set.
 */
#include "Quorrel/search/InvestigationPresentationState.h"

namespace quorrel {

InvestigationPresentationState::RowPresentation InvestigationPresentationState::rowPresentation(
    std::string_view path) const {
  if (!isActive) {
    return RowPresentation::standard;
  }
  const bool matched = matchedPaths->contains(path);
  switch (mode) {
    case InvestigationFilterMode::includeMatches:
      // Context rows stay visible without matching themselves; `excludeMatches` asks about matches
      // alone.
      return matched || contextPaths->contains(path) ? RowPresentation::standard : RowPresentation::hidden;
    case InvestigationFilterMode::excludeMatches:
      return matched ? RowPresentation::hidden : RowPresentation::standard;
    case InvestigationFilterMode::highlightOnly:
      return matched || contextPaths->contains(path) ? RowPresentation::emphasized
                                                     : RowPresentation::deemphasized;
  }
  return RowPresentation::standard;
}

bool operator==(const InvestigationPresentationState& left, const InvestigationPresentationState& right) {
  // The sets are dereferenced and compared by their paths, so both must be present even in
  // inactive states.
  return left.isActive == right.isActive && left.mode == right.mode && *left.matchedPaths == *right.matchedPaths &&
         *left.contextPaths == *right.contextPaths && left.membershipComplete == right.membershipComplete &&
         left.revision == right.revision;
}

}  // namespace quorrel
