#include "Quorrel/viewermodel/InvestigationContextPaths.h"

#include "platform/fs/FilePath.h"

namespace quorrel {

InvestigationContextPaths InvestigationContextPaths::of(const std::vector<InvestigationMatch>& matches,
                                                        std::string_view root) {
  InvestigationContextPaths paths;
  paths.matched.reserve(matches.size());
  for (const InvestigationMatch& match : matches) {
    paths.matched.insert(match.path);
  }
  // A copy keeps the buckets as they are, where inserting again would hash every path again.
  paths.context = paths.matched;
  for (const InvestigationMatch& match : matches) {
    std::string_view path = match.path;
    while (path != root) {
      const std::string_view parent = deletingLastPathComponent(path);
      if (parent.empty() || parent == path) {
        break;  // a match outside the root: its walk ends at the top of the file system
      }
      // A folder already there is a match or was passed by an earlier walk: either way its own
      // ancestors are (or will be) added by that walk.
      if (!paths.context.emplace(parent).second) {
        break;
      }
      path = parent;
    }
    paths.context.emplace(root);
  }
  return paths;
}

}  // namespace quorrel
