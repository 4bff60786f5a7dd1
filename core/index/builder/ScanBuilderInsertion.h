#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/records/NodeKind.h"
#include "core/index/metadata/ScanFileLinkMultiplicity.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class ScanComponentNamePool;

// One item on its way into a scan builder's tree: its path below the scan root and its facts.
// The walk that inserts it passes the position it handles alongside.
struct ScanBuilderInsertion {
  std::span<const std::string_view> components;  // never empty
  std::int64_t size = 0;
  Timestamp mtime{};
  NodeKind kind = NodeKind::file;
  SharedItemMetadata metadata;
  std::optional<HardlinkID> filesystemIdentity;
  ScanComponentNamePool* componentNamePool = nullptr;
  ScanFileLinkMultiplicity fileLinkMultiplicity = ScanFileLinkMultiplicity::unknown;

  bool isLast(std::size_t index) const noexcept { return index + 1 == components.size(); }
};

}  // namespace quorrel
