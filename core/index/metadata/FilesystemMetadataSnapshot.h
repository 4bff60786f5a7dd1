#pragma once

#include <cstdint>

#include "core/index/metadata/CopyOnWrite.h"
#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/index/metadata/FilesystemMetadataKey.h"
#include "core/index/metadata/FilesystemMetadataTable.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// A value copy of a metadata store. Later changes to the store do not reach it, and it stays valid
// after the store is gone; its table is shared with the store until either side writes. It holds
// the nodes it describes.
struct FilesystemMetadataSnapshot {
  SharedRootIdentity rootIdentity;  // null while there is no record
  CopyOnWrite<FilesystemMetadataTable> table;
  FilesystemMetadataCoverage coverage;

  // No root identity, an empty table, coverage with policy disabled and all counts 0.
  static FilesystemMetadataSnapshot empty() { return {}; }

  // The record bound to that node, or nothing.
  SharedItemMetadata metadata(IndexNodeView node) const { return table->metadata(node.storage()); }
  std::int64_t associationCount() const noexcept { return static_cast<std::int64_t>(table->bindingCount()); }
  // Files the record as it is (with its own root identity) and binds the node to it.
  void bind(IndexNodeView node, const SharedItemMetadata& record) { table.mutate().bind(node.storage(), record); }
};

}  // namespace quorrel
