#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/index/tree/IndexNode.h"
#include "core/index/records/NodeKind.h"
#include "core/index/tree/NodeName.h"
#include "platform/memory/HugePageArenaAllocator.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

struct SavedScanNode;
// Children arrays: on the ordinary heap, or, for a tree converted from an index, in one arena of
// huge pages shared by the whole tree (HugePageArenaAllocator.h).
using SavedScanNodes = std::vector<SavedScanNode, HugePageArenaAllocator<SavedScanNode>>;

// One item of a saved scan's tree, as the index held it when the scan was saved: its name (one
// component below the root; the scanned root's path for the root itself), kind, size (for a
// folder the sum over its subtree), modification date, file count (files and symbolic links in
// its subtree, itself included) and children. A plain value: copies are deep, but names are
// immutable, shared handles.
//
// Memory, because a saved scan holds millions of these: 72 bytes per node (name 8, kind 8 with
// padding, size, date and count 24, children 32 with their allocator), children held in vectors
// of exactly their number, and names of more than 7 bytes in a block of their own. A tree
// converted from an index keeps its children arrays in one arena of huge pages: first touching
// the memory of 2,000,000 nodes a 4 KiB page at a time costs more than converting them. The name
// is a NodeName, compared as bytes as the index compares it; index nodes keep their names' bytes
// in their own storages, so a name is copied once in each direction between document and index.
struct SavedScanNode {
  NodeName name;
  NodeKind kind = NodeKind::file;
  std::int64_t sizeBytes = 0;
  Timestamp modifiedAt{};
  std::int64_t fileCount = 0;
  SavedScanNodes children;  // in ascending byte order of name when built from an index

  // A node from its fields: a negative file count is stored as 0 and the children are sorted by
  // name (stably, so children of one name keep their order). Nothing else is checked.
  static SavedScanNode make(NodeName name, NodeKind kind, std::int64_t sizeBytes, Timestamp modifiedAt,
                            std::int64_t fileCount, SavedScanNodes children);

  // The whole subtree of an index node, with size, date and file count as the index holds them;
  // device, inode and the node's other flags are not carried. Recursive: callers check the
  // tree's depth first.
  static SavedScanNode fromIndexNode(const IndexNodeStorage& storage);

  // A new index tree with the same names, kinds, sizes, dates and file counts (taken as stored,
  // not recomputed), device and inode unknown. Of children that share a name the first in array
  // order is kept. The node must have passed SavedScanDocument::validate: a file count outside 0
  // to 2^60 - 1 stops the process. Recursive, within the validated depth.
  IndexNode indexTree() const;

  std::size_t childCount() const noexcept { return children.size(); }

  friend bool operator==(const SavedScanNode&, const SavedScanNode&) = default;
};

static_assert(sizeof(SavedScanNode) == 72, "saved-scan nodes are kept compact");

}  // namespace quorrel
