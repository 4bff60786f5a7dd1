/*
 * Decides from the highlighted file kind and the search state whether the sunburst has a badge and
 * what it says. Each source fills its own text, while `partial` alone picks the spoken label.
 */
#include "Quorrel/viewer/visualizations/SunburstStatusBadge.h"

namespace quorrel {

std::optional<SunburstStatusBadge> SunburstStatusBadge::of(std::optional<FileKindCategory> category,
                                                           const InvestigationPresentationState& search,
                                                           bool emphasisTruncated, bool loading) {
  if (!category && !search.isActive) {
    return std::nullopt;
  }
  SunburstStatusBadge badge;
  if (category) {
    badge.categoryText = "Highlighting " + std::string(displayName(*category));
  }
  // With only a file kind highlighted this is true, so the partial wording is spoken although
  // filterText stays empty.
  badge.partial = emphasisTruncated || !search.isActive || !search.membershipComplete;
  if (search.isActive) {
    badge.filterText =
        search.mode == InvestigationFilterMode::highlightOnly ? "Highlighting matches" : "Filter applied";
    // `loading` counts only with an active search; otherwise the badge keeps false.
    badge.loading = loading;
  }
  badge.accessibilityLabel = badge.partial ? "Active visualization filters. Sunburst emphasis is partial; refine the "
                                             "filter for complete membership."
                                           : "Active visualization filters";
  return badge;
}

}  // namespace quorrel
