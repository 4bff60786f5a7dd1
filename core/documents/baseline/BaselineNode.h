#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/index/records/NodeKind.h"

namespace quorrel {

// One item of a starting scan's tree as read from a baseline file: its name (bytes, one path
// component below the root; the scanned root's own name for the root), kind, size (for a folder
// the sum over its subtree, as the index held it) and children in strictly ascending byte order of
// name. A plain value: copies are deep; equal when every field and every child is equal.
//
// 72 bytes per node plus names longer than 15 bytes and one children block per folder; a tree of
// 1,000,000 items takes about 100 MB. Destruction recurses once per level, within the reader's
// depth limit.
struct BaselineNode {
  std::string name;
  NodeKind kind = NodeKind::directory;
  std::int64_t size = 0;
  std::vector<BaselineNode> children;

  friend bool operator==(const BaselineNode&, const BaselineNode&) = default;
};

}  // namespace quorrel
