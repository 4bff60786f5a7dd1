#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "core/analysis/query/records/InvestigationMatch.h"

namespace quorrel {

// The paths a search result marks in a viewer: the matches themselves, and as context every
// folder between a match and the scan root, the root included, so the views can lead the eye
// down to each match. Pure; the search's background work builds it before publishing.
struct InvestigationContextPaths {
  InvestigationPathSet matched;
  InvestigationPathSet context;  // the matched paths too

  // No match gives two empty sets (not even the root).
  static InvestigationContextPaths of(const std::vector<InvestigationMatch>& matches, std::string_view root);
};

}  // namespace quorrel
