#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/documents/baseline/BaselineRecordTable.h"
#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCoverage.h"
#include "core/index/metadata/FilesystemMetadataKey.h"

namespace quorrel {

// The optional per-item metadata of a starting scan as read from its file. Nodes are numbered in
// pre-order, the root 0, whether or not they carry metadata (their depth-first index); a node with
// metadata is bound to the key of its record, and nodes with one key (hard links) share the
// record of the last of them in the file.
struct BaselineMetadataSnapshot {
  // (depth-first index, key) of every node with metadata, in ascending index order: a flat map,
  // filled in reading order, that costs no node allocation per item.
  using KeyByDepthFirstIndex = std::vector<std::pair<std::uint64_t, FilesystemMetadataKey>>;

  BaselineRecordTable metadataByKey;
  KeyByDepthFirstIndex keyByDepthFirstIndex;
  std::optional<std::string> rootIdentityValue;  // absent in version 1 files and when stored empty
  FilesystemMetadataCoverage coverage;

  // The record of the node with that depth-first index, or nothing.
  SharedItemMetadata metadata(std::uint64_t depthFirstIndex) const;

  // Records compare by value, not by their shared instances.
  friend bool operator==(const BaselineMetadataSnapshot&, const BaselineMetadataSnapshot&) = default;
};

}  // namespace quorrel
