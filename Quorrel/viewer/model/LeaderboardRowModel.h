#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/listing/Query.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One row of a viewer's largest-files list.
struct LeaderboardRowModel {
  std::int64_t rank = 0;  // from 1
  std::string path;
  std::string name;
  std::int64_t sizeBytes = 0;
  Timestamp mtime;
  std::string breadcrumb;  // the parent folder, relative to the zoomed folder
  std::uint64_t sharedCoreStringUTF8Bytes = 0;  // bytes of the strings above that the index also holds

  // One row per ranked file, in order, ranks from 1, with breadcrumbs of at most `breadcrumbDepth`
  // components below `zoomedPath`. Pure: runs off the main queue.
  static std::vector<LeaderboardRowModel> rows(const std::vector<Query::FileWithPath>& entries,
                                               std::string_view zoomedPath, std::int64_t breadcrumbDepth);

  // The folder holding `path`, relative to `basePath`: empty when it is `basePath` itself, an
  // absolute folder's components when it lies elsewhere; beyond `maxComponents` shortened to the
  // first component, "..." and the last few (b/.../e).
  static std::string breadcrumbOf(std::string_view path, std::string_view basePath, std::int64_t maxComponents);

  friend bool operator==(const LeaderboardRowModel&, const LeaderboardRowModel&) = default;
};

}  // namespace quorrel
