#pragma once

#include <cstdint>
#include <string>

#include "core/index/tree/HardlinkID.h"

namespace quorrel {

// A directory below the scan root whose whole subtree the enumerator has handed out.
struct FilesystemDirectoryCompletionCandidate {
  // In the enumerator's namespace.
  std::string path;
  HardlinkID filesystemIdentity;
  // The index nodes the directory stands for: itself plus every tracked item below it; at least 1.
  std::int64_t representedNodeCount = 1;

  friend bool operator==(const FilesystemDirectoryCompletionCandidate&,
                         const FilesystemDirectoryCompletionCandidate&) = default;
};

}  // namespace quorrel
