#pragma once

#include <string>

#include "core/coverage/ScanRootKind.h"

namespace quorrel {

// What a saved scan scanned: a volume or a folder, and the label the viewer showed for it (the
// root path's last name, or the whole path when that is empty). The label is bytes, like a name.
struct SavedScanSourceRoot {
  ScanRootKind kind = ScanRootKind::directory;
  std::string label;

  friend bool operator==(const SavedScanSourceRoot&, const SavedScanSourceRoot&) = default;
};

}  // namespace quorrel
