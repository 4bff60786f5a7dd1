#include "core/documents/savedscan/SavedScanNode.h"

#include <algorithm>

#include "core/index/tree/IndexNodeChildren.h"

namespace quorrel {
namespace {

bool nameBefore(const SavedScanNode& left, const SavedScanNode& right) { return left.name < right.name; }

// The children to rebuild, in ascending name order, the first of each name only. A document
// written from an index has them so already, which is checked in one pass before any sorting.
std::vector<const SavedScanNode*> distinctChildrenInOrder(const SavedScanNodes& children) {
  std::vector<const SavedScanNode*> ordered;
  ordered.reserve(children.size());
  for (const SavedScanNode& child : children) {
    ordered.push_back(&child);
  }
  if (std::adjacent_find(children.begin(), children.end(), [](const SavedScanNode& left, const SavedScanNode& right) {
        return !nameBefore(left, right);
      }) == children.end()) {
    return ordered;
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SavedScanNode* left, const SavedScanNode* right) { return nameBefore(*left, *right); });
  // Stable, so the first of a name in array order comes first among its equals.
  ordered.erase(std::unique(ordered.begin(), ordered.end(),
                            [](const SavedScanNode* left, const SavedScanNode* right) { return left->name == right->name; }),
                ordered.end());
  return ordered;
}

// The subtree of an index node, its children arrays drawn from `allocator`; a node without
// children holds none.
SavedScanNode convertedIndexNode(const IndexNodeStorage& storage, const SavedScanNodes::allocator_type& allocator) {
  SavedScanNode node{NodeName(storage.name()), storage.kind(), storage.size(), storage.mtime(),
                     static_cast<std::int64_t>(storage.fileCount()), {}};
  const IndexNodeChildren& children = storage.children();
  if (children.empty()) {
    return node;
  }
  node.children = SavedScanNodes(allocator);
  node.children.reserve(children.size());
  // The index keeps children in ascending byte order of name, the order a document wants.
  for (const IndexNodeView child : children) {
    node.children.push_back(convertedIndexNode(child.storage(), allocator));
  }
  return node;
}

}  // namespace

SavedScanNode SavedScanNode::make(NodeName name, NodeKind kind, std::int64_t sizeBytes, Timestamp modifiedAt,
                                  std::int64_t fileCount, SavedScanNodes children) {
  std::stable_sort(children.begin(), children.end(), nameBefore);
  return {std::move(name), kind, sizeBytes, modifiedAt, std::max<std::int64_t>(fileCount, 0), std::move(children)};
}

SavedScanNode SavedScanNode::fromIndexNode(const IndexNodeStorage& storage) {
  return convertedIndexNode(storage, SavedScanNodes::allocator_type::ofNewArena());
}

IndexNode SavedScanNode::indexTree() const {
  std::vector<IndexNode> converted;
  if (!children.empty()) {
    const std::vector<const SavedScanNode*> ordered = distinctChildrenInOrder(children);
    converted.reserve(ordered.size());
    for (const SavedScanNode* child : ordered) {
      converted.push_back(child->indexTree());
    }
  }
  IndexNodeStorage::Fields fields{name.view(), sizeBytes, modifiedAt,
                                  PackedNodeKindAndFileCount::make(kind, false, static_cast<std::uint64_t>(fileCount)),
                                  0, 0};
  return IndexNode::fromParts(std::move(fields), IndexNodeChildren::fromSortedNodes(converted));
}

}  // namespace quorrel
