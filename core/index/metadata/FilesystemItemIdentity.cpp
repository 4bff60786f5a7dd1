/*
 * Turns an item's identity into a store key, an equality and a hash, all branching on isStable().
 * A stable identity counts by device, inode and generation, an unstable one by path and
 * observation generation. The hash feeds the same fields that equality compares, so the two must
 * change together.
 */
#include "core/index/metadata/FilesystemItemIdentity.h"

namespace quorrel {

// The key leaves out the root, so it tells items apart just within one root.
FilesystemMetadataKey FilesystemItemIdentity::metadataKey() const {
  if (isStable()) {
    return FilesystemMetadataKey{StableFilesystemItemKey{*device, *inode, filesystemGeneration}};
  }
  return FilesystemMetadataKey{FilesystemMetadataKey::PathFallback{fallbackPath.value_or(""), observationGeneration}};
}

bool operator==(const FilesystemItemIdentity& left, const FilesystemItemIdentity& right) noexcept {
  if (!(*left.sharedRootIdentity == *right.sharedRootIdentity)) {
    return false;
  }
  if (left.isStable() && right.isStable()) {
    return left.device == right.device && left.inode == right.inode &&
           left.filesystemGeneration == right.filesystemGeneration;
  }
  const bool leftUnknown = !left.device && !left.inode;
  const bool rightUnknown = !right.device && !right.inode;
  if (leftUnknown && rightUnknown) {
    return left.fallbackPath == right.fallbackPath && left.observationGeneration == right.observationGeneration;
  }
  return false;
}

}  // namespace quorrel

std::size_t std::hash<quorrel::FilesystemItemIdentity>::operator()(
    const quorrel::FilesystemItemIdentity& identity) const noexcept {
  std::size_t seed = 0;
  quorrel::hashFeed(seed, identity.sharedRootIdentity->rawValue());
  quorrel::hashFeed(seed, identity.isStable());
  // Two stable identities from different scans can be equal, so the observation generation must
  // stay out of their hash.
  if (identity.isStable()) {
    quorrel::hashFeed(seed, *identity.device);
    quorrel::hashFeed(seed, *identity.inode);
    quorrel::hashFeed(seed, identity.filesystemGeneration);
  } else {
    quorrel::hashFeed(seed, identity.fallbackPath);
    quorrel::hashFeed(seed, identity.observationGeneration);
  }
  return seed;
}
