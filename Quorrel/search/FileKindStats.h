#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// One file kind of a folder's summary: the bytes and the number of its items.
struct FileKindStatsRow {
  FileKindCategory category = FileKindCategory::other;
  std::int64_t totalBytes = 0;
  std::int64_t fileCount = 0;
  friend bool operator==(const FileKindStatsRow&, const FileKindStatsRow&) = default;
};

// How the subtree of `node` splits into file kinds, counting what the file-kind walk reports
// (files, symbolic links, bundles whole): one row per kind present, most bytes first, equal bytes
// by display name. `path` is the node's absolute path (none: its name). Never fails.
std::vector<FileKindStatsRow> computeFileKindStats(const IndexNode& node, std::optional<std::string_view> path);

}  // namespace quorrel
