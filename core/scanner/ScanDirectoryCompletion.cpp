/*
 * Builds a directory's completion or rewrites a spent one in place; both stop on a node count
 * below 1.
 */
#include "core/scanner/ScanDirectoryCompletion.h"

#include "platform/invariant/Invariant.h"

namespace quorrel {

ScanDirectoryCompletion::ScanDirectoryCompletion(std::string directoryPath, HardlinkID identity, std::int64_t nodeCount)
    : path(std::move(directoryPath)), filesystemIdentity(identity), representedNodeCount(nodeCount) {
  requireInvariant(nodeCount >= 1, "scan directory completion: represented node count below 1");
}

// Leaves path alone, so until the caller overwrites it the completion still names the previous
// directory.
void ScanDirectoryCompletion::reuseFor(HardlinkID identity, std::int64_t nodeCount) {
  requireInvariant(nodeCount >= 1, "scan directory completion: represented node count below 1");
  filesystemIdentity = identity;
  representedNodeCount = nodeCount;
}

}  // namespace quorrel
