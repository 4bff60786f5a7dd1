#pragma once

#include <string>

#include "core/coverage/ScanRootKind.h"

namespace quorrel {

// What the app knows of one scan root offered to the user: a mounted volume or a chosen folder.
// Paths are bytes, as the file system gives them.
struct VolumeInfo {
  std::string rootPath;
  ScanRootKind rootKind = ScanRootKind::volume;
  std::string backingVolumePath;
  std::string name;
  bool isLocal = true;
  bool isReadOnly = false;
  bool isRemovable = false;
  bool isBrowsable = true;
  std::string fileSystemType;
  std::string volumeUUID;  // empty when the file system has none

  friend bool operator==(const VolumeInfo&, const VolumeInfo&) = default;
};

}  // namespace quorrel
