#include "core/documents/savedscan/SavedScanNode.h"

#include <algorithm>
#include <span>

#include "core/index/tree/IndexNodeChildren.h"

namespace quorrel {

SavedScanNode SavedScanNode::make(std::string name, NodeKind kind, std::int64_t sizeBytes, Timestamp modifiedAt,
                                  std::int64_t fileCount, std::vector<SavedScanNode> children) {
  std::stable_sort(children.begin(), children.end(),
                   [](const SavedScanNode& left, const SavedScanNode& right) { return left.name < right.name; });
  return {std::move(name), kind, sizeBytes, modifiedAt, std::max<std::int64_t>(fileCount, 0), std::move(children)};
}

SavedScanNode SavedScanNode::fromIndexNode(const IndexNodeStorage& storage) {
  SavedScanNode node{std::string(storage.name().view()), storage.kind(), storage.size(), storage.mtime(),
                     static_cast<std::int64_t>(storage.fileCount()), {}};
  const IndexNodeChildren& children = storage.children();
  node.children.reserve(children.size());
  // The index keeps children in ascending byte order of name, the order a document wants.
  for (const IndexNode& child : children) {
    node.children.push_back(fromIndexNode(child.storage()));
  }
  return node;
}

IndexNode SavedScanNode::indexTree() const {
  std::vector<const SavedScanNode*> ordered;
  ordered.reserve(children.size());
  for (const SavedScanNode& child : children) {
    ordered.push_back(&child);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const SavedScanNode* left, const SavedScanNode* right) { return left->name < right->name; });
  std::vector<IndexNode> converted;
  converted.reserve(ordered.size());
  const SavedScanNode* previous = nullptr;
  for (const SavedScanNode* child : ordered) {
    if (previous == nullptr || child->name != previous->name) {  // the first of a name wins
      converted.push_back(child->indexTree());
    }
    previous = child;
  }
  IndexNodeStorage::Fields fields{NodeName(name), sizeBytes, modifiedAt,
                                  PackedNodeKindAndFileCount::make(kind, false, static_cast<std::uint64_t>(fileCount)),
                                  0, 0};
  return IndexNode::fromParts(std::move(fields), IndexNodeChildren::fromSortedNodes(converted));
}

}  // namespace quorrel
