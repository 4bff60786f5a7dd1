/*
 * Turns the nodes a search collected into two path sets, both resolved against the same root and
 * root path.
 */
#include "Quorrel/viewer/model/InvestigationContextPaths.h"

#include <utility>

namespace quorrel {

InvestigationContextPaths InvestigationContextPaths::of(InvestigationMatchedNodes nodes, const IndexNode& root,
                                                        const std::string& rootPath) {
  // Only the matches are tested, so context nodes without a match are dropped.
  if (nodes.matched.empty()) {
    return {};
  }
  return {InvestigationPathSet::ofNodes(root, rootPath, std::move(nodes.matched)),
          InvestigationPathSet::ofNodes(root, rootPath, std::move(nodes.context))};
}

}  // namespace quorrel
