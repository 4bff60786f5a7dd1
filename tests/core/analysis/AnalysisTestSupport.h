#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel::testing {

inline Timestamp atSeconds(std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); }

inline IndexNode indexFileNode(const std::string& name, std::int64_t size, std::int64_t modifiedSeconds = 1'000) {
  return IndexNode(name, size, atSeconds(modifiedSeconds), NodeKind::file, std::nullopt);
}

inline IndexNode symlinkNode(const std::string& name, std::int64_t size = 0, std::int64_t modifiedSeconds = 1'000) {
  return IndexNode(name, size, atSeconds(modifiedSeconds), NodeKind::symlink, std::nullopt);
}

// A directory of its own size 0 holding `children`, so its size is theirs summed.
inline IndexNode directoryNode(const std::string& name, std::initializer_list<IndexNode> children = {},
                               std::int64_t modifiedSeconds = 1'000) {
  IndexNode directory(name, 0, atSeconds(modifiedSeconds), NodeKind::directory, std::nullopt);
  for (const IndexNode& child : children) {
    directory.addChild(child);
  }
  return directory;
}

// A directory whose stored size is `size` whatever its children hold, as damaged data could
// have it (an aggregate past the 64-bit range, for one).
inline IndexNode directoryWithStoredSize(const std::string& name, std::vector<IndexNode> children, std::int64_t size,
                                         std::int64_t modifiedSeconds = 1'000) {
  std::uint64_t files = 0;
  for (const IndexNode& child : children) {
    files += static_cast<std::uint64_t>(child.fileCount());
  }
  IndexNodeStorage::Fields fields{name,
                                  size,
                                  atSeconds(modifiedSeconds),
                                  PackedNodeKindAndFileCount::make(NodeKind::directory, false, files),
                                  0,
                                  0};
  return IndexNode::fromParts(std::move(fields), IndexNodeChildren::fromNodes(std::move(children)));
}

}  // namespace quorrel::testing
