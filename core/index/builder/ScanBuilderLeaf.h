#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/tree/NodeKind.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// A file or symbolic link made ready for a scan builder on another thread: the finished node, its
// name's hash and the path of its directory. The builder links it into its shell as it is when
// the node matches what the builder decides for the item, and builds its own node otherwise, so
// the leaf only saves work.
struct ScanBuilderLeaf {
  IndexNode node;
  std::size_t nameHash = 0;  // std::hash of the node's name, the hash the builder's tables use
  // The item's path up to the slash before its name. Consecutive leaves of one directory share one
  // object, so a builder that already holds it knows the directory without comparing paths.
  std::shared_ptr<const std::string> directory;

  static ScanBuilderLeaf make(std::string_view name, std::int64_t size, Timestamp mtime, NodeKind kind,
                              const std::optional<HardlinkID>& filesystemIdentity,
                              std::shared_ptr<const std::string> directory = nullptr) {
    return {IndexNode(name, size, mtime, kind, filesystemIdentity), std::hash<std::string_view>{}(name),
            std::move(directory)};
  }
};

}  // namespace quorrel
