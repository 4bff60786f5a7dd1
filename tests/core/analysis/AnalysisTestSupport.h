#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/index/tree/IndexNode.h"

namespace quorrel::testing {

inline Timestamp atSeconds(std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); }

inline IndexNode fileNode(const std::string& name, std::int64_t size, std::int64_t modifiedSeconds = 1'000) {
  return IndexNode(NodeName(name), size, atSeconds(modifiedSeconds), NodeKind::file, std::nullopt);
}

inline IndexNode symlinkNode(const std::string& name, std::int64_t size = 0, std::int64_t modifiedSeconds = 1'000) {
  return IndexNode(NodeName(name), size, atSeconds(modifiedSeconds), NodeKind::symlink, std::nullopt);
}

// A directory of its own size 0 holding `children`, so its size is theirs summed.
inline IndexNode directoryNode(const std::string& name, std::initializer_list<IndexNode> children = {},
                               std::int64_t modifiedSeconds = 1'000) {
  IndexNode directory(NodeName(name), 0, atSeconds(modifiedSeconds), NodeKind::directory, std::nullopt);
  for (const IndexNode& child : children) {
    directory.addChild(child);
  }
  return directory;
}

}  // namespace quorrel::testing
