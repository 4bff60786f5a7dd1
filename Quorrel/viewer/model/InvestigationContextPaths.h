#pragma once

#include <string>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "core/analysis/query/InvestigationNodeCollector.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The paths a search result marks in a viewer: the matches themselves, and as context every
// folder between a match and the scan root, the root included, so the views can lead the eye
// down to each match. Kept as the nodes of the scanned tree; the search's background work builds
// it before publishing.
struct InvestigationContextPaths {
  InvestigationPathSet matched;
  InvestigationPathSet context;  // the matched paths too

  // The nodes a whole-scan search found below `root`, whose path is `rootPath`. No match gives
  // two empty sets (not even the root).
  static InvestigationContextPaths of(InvestigationMatchedNodes nodes, const IndexNode& root,
                                      const std::string& rootPath);
};

}  // namespace quorrel
