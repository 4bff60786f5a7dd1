#pragma once

#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The tree that a rescan replaces, offered to its scan builder so that unchanged files and
// directories are reused instead of built again.
struct ScanBuilderPredecessor {
  IndexNode root;
  FilesystemMetadataSnapshot metadata;
};

}  // namespace quorrel
