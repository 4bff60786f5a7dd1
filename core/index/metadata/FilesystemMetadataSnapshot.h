#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/index/metadata/CopyOnWrite.h"
#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/index/metadata/FilesystemMetadataKey.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

using MetadataByKey = std::unordered_map<FilesystemMetadataKey, SharedItemMetadata>;
// Which key each tree node is bound to. The keys hold their nodes (see IndexNodeIdentityHash).
using MetadataKeyByNode = std::unordered_map<IndexNode, FilesystemMetadataKey, IndexNodeIdentityHash, IndexNodeIdentityEqual>;

// The record bound to `node` in a pair of maps, or nothing.
SharedItemMetadata metadataBoundTo(const MetadataByKey& records, const MetadataKeyByNode& bindings, const IndexNode& node);

// A value copy of a metadata store. Later changes to the store do not reach it, and it stays valid
// after the store is gone; its maps are shared with the store until either side writes. It holds
// the nodes it describes.
struct FilesystemMetadataSnapshot {
  SharedRootIdentity rootIdentity;  // null while there is no record
  CopyOnWrite<MetadataByKey> metadataByKey;
  CopyOnWrite<MetadataKeyByNode> keyByStorage;
  std::int64_t fallbackPathKeyCount = 0;
  std::uint64_t fallbackPathKeyUTF8ByteCount = 0;
  std::uint64_t fallbackPathKeyEstimatedBytes = 0;
  FilesystemMetadataCoverage coverage;

  // No root identity, empty maps, zero counters, coverage with policy disabled and all counts 0.
  static FilesystemMetadataSnapshot empty() { return {}; }

  // The record bound to that node, or nothing.
  SharedItemMetadata metadata(const IndexNode& node) const { return metadataBoundTo(*metadataByKey, *keyByStorage, node); }
  std::int64_t associationCount() const noexcept { return static_cast<std::int64_t>(keyByStorage->size()); }
};

}  // namespace quorrel
