/*
 * Answers a node's record in two lookups, node to key and key to record, and gives null when
 * either is missing.
 */
#include "core/index/metadata/FilesystemMetadataSnapshot.h"

namespace quorrel {

SharedItemMetadata metadataBoundTo(const MetadataByKey& records, const MetadataKeyByNode& bindings, const IndexNode& node) {
  const auto binding = bindings.find(&node.storage());
  if (binding == bindings.end()) {
    return nullptr;
  }
  const auto record = records.find(binding->second);
  return record == records.end() ? nullptr : record->second;
}

}  // namespace quorrel
