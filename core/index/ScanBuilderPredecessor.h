#pragma once

#include "core/index/FilesystemMetadataSnapshot.h"
#include "core/index/IndexNode.h"

namespace quorrel {

// The tree that a full recovery rescan replaces, offered to its scan builder so that unchanged
// files and directories are reused instead of built again.
struct ScanBuilderPredecessor {
  IndexNode root;
  FilesystemMetadataSnapshot metadata;
};

}  // namespace quorrel
