#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// A pre-order walk over an index subtree for the analyses: the start node, then each child's
// whole subtree in turn, children in the index's name order (byte order) or its reverse. A node's path is built
// only when asked for, in one buffer that the walk reuses and extends from the deepest ancestor
// still in it, so a walk that needs few paths reads few names and allocates nothing per node. A
// child's path is its parent's path and its name joined by exactly one "/": "/" + name under
// "/", and no second "/" after a parent path that already ends in one.
//
// Memory is one frame per level of the current branch. The subtree must outlive the walk; a
// published tree never changes, so a walk may run on any thread while the index moves on.
class IndexSubtreeWalk {
 public:
  // Children in name order, or in the reverse of it: a node still before everything below it.
  enum class Order : std::uint8_t { byName, reversed };

  IndexSubtreeWalk(IndexNodeView start, std::string_view startPath, Order order = Order::byName)
      : pending_(start), path_(startPath), startPathLength_(path_.size()), order_(order) {}

  // The next node, the start node first; nothing once every node was visited.
  std::optional<IndexNodeView> next();
  // The path of the node next() returned last, valid until the following call of either.
  std::string_view path();
  // How many levels below the start that node lies: 0 for the start itself.
  std::size_t depth() const noexcept { return frames_.size(); }

 private:
  struct Frame {
    IndexNodeChildren::Iterator unvisitedBegin;  // this level's children still to visit
    IndexNodeChildren::Iterator unvisitedEnd;
    IndexNodeView child;     // the one visited last
    std::size_t pathLength;  // of path_ up to this level's child, while it is built
  };

  std::optional<IndexNodeView> pending_;
  std::optional<IndexNodeView> current_;
  std::vector<Frame> frames_;  // one per ancestor of the current node below the start
  std::string path_;
  std::size_t startPathLength_;
  std::size_t builtLevels_ = 0;  // how many levels of the current branch path_ holds
  Order order_;
};

}  // namespace quorrel
