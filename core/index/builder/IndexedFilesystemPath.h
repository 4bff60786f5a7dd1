#pragma once

#include <optional>
#include <string>

#include "core/index/tree/HardlinkID.h"

namespace quorrel {

// A path the scan builder holds, with the item's device and inode when known.
struct IndexedFilesystemPath {
  std::string path;
  std::optional<HardlinkID> identity;

  friend bool operator==(const IndexedFilesystemPath&, const IndexedFilesystemPath&) = default;
};

}  // namespace quorrel
