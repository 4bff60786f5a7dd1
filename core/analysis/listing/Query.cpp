/*
 * Lists and totals the files of an index subtree. filesWithPaths takes its nodes from
 * IndexSubtreeWalk, which also supplies the paths, while largestFiles and bytesByKind go through
 * forEachNode and the depth-first iterator. Both listings keep their best entries in a heap
 * bounded by the limit, with the weakest on top, and sort it once at the end.
 */
#include "core/analysis/listing/Query.h"

#include <algorithm>
#include <ranges>

#include "core/analysis/IndexSubtreeWalk.h"
#include "platform/invariant/CheckedArithmetic.h"

namespace quorrel {
namespace {

// Larger first, then the smaller path.
bool ranksBefore(std::int64_t size, std::string_view path, const Query::FileWithPath& other) {
  // Takes size and path separately, so a candidate can be compared before a node and a path string
  // are made for it.
  return size != other.node.size() ? size > other.node.size() : path < other.path;
}

bool fileRanksBefore(const Query::FileWithPath& first, const Query::FileWithPath& second) {
  return ranksBefore(first.node.size(), first.path, second);
}

bool largerSize(const IndexNode& first, const IndexNode& second) { return first.size() > second.size(); }

}  // namespace

Query::DepthFirstNodes::Iterator& Query::DepthFirstNodes::Iterator::operator++() {
  // Nothing left to visit: clearing the current node is what makes the iterator equal to the end
  // sentinel.
  if (pending_.empty()) {
    current_.reset();
    return *this;
  }
  current_ = pending_.back();
  pending_.pop_back();
  // Pushed in reverse because the stack is popped from the back: for children a, b, c the node a
  // ends on top and is visited next, with its own subtree before b.
  for (const IndexNodeView child : current_->children() | std::views::reverse) {
    pending_.push_back(child);
  }
  return *this;
}

std::vector<Query::FileWithPath> Query::filesWithPaths(IndexNodeView root, std::string_view rootPath,
                                                       std::int64_t limit) {
  std::vector<FileWithPath> kept;  // a heap whose top ranks last
  // Must precede the cast, which would turn -1 into a huge capacity. A capacity of 0 would read
  // the front of an empty heap.
  if (limit < 1) {
    return kept;
  }
  const auto capacity = static_cast<std::size_t>(limit);
  IndexSubtreeWalk walk(root, rootPath);
  while (const std::optional<IndexNodeView> node = walk.next()) {
    if (node->kind() != NodeKind::file) {
      continue;
    }
    if (kept.size() < capacity) {
      kept.push_back({IndexNode(*node), std::string(walk.path())});
      std::ranges::push_heap(kept, fileRanksBefore);
    } else if (ranksBefore(node->size(), walk.path(), kept.front())) {
      // Moves the weakest entry to the back, where it is overwritten and sifted in again. With
      // limit 2 and sizes 5, 9, 7, the 7 replaces the 5 and the result is 9, 7.
      std::ranges::pop_heap(kept, fileRanksBefore);
      kept.back() = {IndexNode(*node), std::string(walk.path())};
      std::ranges::push_heap(kept, fileRanksBefore);
    }
  }
  // Ascending under this comparator means best rank first.
  std::ranges::sort_heap(kept, fileRanksBefore);
  return kept;
}

std::vector<IndexNode> Query::largestFiles(IndexNodeView root, std::int64_t limit) {
  std::vector<IndexNode> kept;  // a heap with the smallest on top
  if (limit < 1) {
    return kept;
  }
  const auto capacity = static_cast<std::size_t>(limit);
  forEachNode(root, [&](IndexNodeView node) {
    if (node.kind() != NodeKind::file) {
      return;
    }
    if (kept.size() < capacity) {
      kept.push_back(IndexNode(node));
      std::ranges::push_heap(kept, largerSize);
    } else if (node.size() > kept.front().size()) {
      std::ranges::pop_heap(kept, largerSize);
      kept.back() = IndexNode(node);
      std::ranges::push_heap(kept, largerSize);
    }
  });
  std::ranges::sort_heap(kept, largerSize);
  return kept;
}

void Query::forEachNode(IndexNodeView root, const std::function<void(IndexNodeView)>& visitor) {
  for (DepthFirstNodes::Iterator node(root); node != std::default_sentinel; ++node) {
    visitor(*node);
  }
}

std::map<NodeKind, std::int64_t> Query::bytesByKind(IndexNodeView node) {
  // Seeded with zeros so that a kind without any items still has an entry.
  std::map<NodeKind, std::int64_t> totals{{NodeKind::file, 0}, {NodeKind::directory, 0}, {NodeKind::symlink, 0}};
  // Starting from the children leaves out the node itself, so a file passed here totals 0.
  for (const IndexNodeView child : node.children()) {
    forEachNode(child, [&totals](IndexNodeView item) {
      if (item.kind() != NodeKind::directory) {
        totals[item.kind()] = checkedAdd(totals[item.kind()], item.size(), "bytes by kind overflowed");
      }
    });
  }
  return totals;
}

}  // namespace quorrel
