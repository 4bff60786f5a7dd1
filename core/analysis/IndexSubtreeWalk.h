#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// A pre-order walk over an index subtree for the analyses: the start node, then each child's
// whole subtree in turn, children in the index's name order (byte order). Each node's path is
// built in one buffer that the walk reuses, so visiting a node allocates nothing. A child's path
// is its parent's path and its name joined by exactly one "/": "/" + name under "/", and no
// second "/" after a parent path that already ends in one.
//
// Memory is one frame per level of the current branch. The subtree must outlive the walk; a
// published tree never changes, so a walk may run on any thread while the index moves on.
class IndexSubtreeWalk {
 public:
  IndexSubtreeWalk(const IndexNode& start, std::string_view startPath) : pending_(&start), path_(startPath) {}

  // The next node, the start node first; nullptr once every node was visited.
  const IndexNode* next();
  // The path of the node next() returned last, valid until the following call.
  std::string_view path() const noexcept { return path_; }

 private:
  struct Frame {
    const IndexNode* nextChild;
    const IndexNode* endOfChildren;
    std::size_t parentPrefixLength;  // the parent's path and its "/"
  };

  const IndexNode* pending_;
  const IndexNode* current_ = nullptr;
  std::string path_;
  std::vector<Frame> frames_;
};

}  // namespace quorrel
