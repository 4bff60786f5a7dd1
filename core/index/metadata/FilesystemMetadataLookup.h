#pragma once

#include <cstdint>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"

namespace quorrel {

// The answer to a metadata query against a published tree, tied to the index version it belongs to.
struct FilesystemMetadataLookup {
  std::uint64_t publishedVersion = 0;
  SharedItemMetadata metadata;  // null when the item has no record
  FilesystemMetadataCoverage coverage;

  friend bool operator==(const FilesystemMetadataLookup& left, const FilesystemMetadataLookup& right) {
    const bool sameRecord = left.metadata == nullptr || right.metadata == nullptr
                                ? left.metadata == right.metadata
                                : *left.metadata == *right.metadata;
    return left.publishedVersion == right.publishedVersion && sameRecord && left.coverage == right.coverage;
  }
};

}  // namespace quorrel
