#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Small read-only walks over an index subtree that list or total its files without the query
// language: the largest files with their paths (what the largest-files view shows), the largest
// file nodes, every node depth first, and the bytes per kind. Synchronous, stateless, never
// touching the disk; the nodes are immutable snapshot nodes, so any thread may walk them.
struct Query {
  struct FileWithPath {
    IndexNode node;    // shared with the tree, not copied
    std::string path;  // absolute, as the walk built it
  };

  // Every node below and including a root, pre-order, siblings by ascending name (byte order).
  // Each iteration starts afresh from the root; iterations may run side by side.
  class DepthFirstNodes {
   public:
    class Iterator {
     public:
      using value_type = IndexNodeView;
      using difference_type = std::ptrdiff_t;

      Iterator() = default;
      explicit Iterator(IndexNodeView root) : pending_{root} { ++*this; }

      IndexNodeView operator*() const noexcept { return *current_; }
      Iterator& operator++();
      void operator++(int) { ++*this; }
      bool operator==(std::default_sentinel_t) const noexcept { return !current_; }

     private:
      std::vector<IndexNodeView> pending_;  // the next node on top
      std::optional<IndexNodeView> current_;
    };

    explicit DepthFirstNodes(IndexNode root) : root_(std::move(root)) {}
    Iterator begin() const { return Iterator(root_); }
    std::default_sentinel_t end() const noexcept { return {}; }

   private:
    IndexNode root_;
  };

  // At most `limit` files of the subtree, largest first, equal sizes by path in byte order: the
  // first `limit` of that rank over the whole subtree, whatever the walk order. Directories and
  // symbolic links are never listed (the root only when it is a file). Nothing for a limit below 1.
  static std::vector<FileWithPath> filesWithPaths(IndexNodeView root, std::string_view rootPath, std::int64_t limit);

  // At most `limit` file nodes, largest first. Which of several equal-sized files survive at the
  // limit, and their order, depends on the walk.
  static std::vector<IndexNode> largestFiles(IndexNodeView root, std::int64_t limit);

  static DepthFirstNodes nodesDepthFirst(const IndexNode& root) { return DepthFirstNodes(root); }

  // Calls `visitor` once for the root and once for every node below it.
  static void forEachNode(IndexNodeView root, const std::function<void(IndexNodeView)>& visitor);

  // The bytes of the files and of the symbolic links below `node` (the node itself not counted);
  // directories add nothing, so their entry stays 0. All three kinds are present.
  static std::map<NodeKind, std::int64_t> bytesByKind(IndexNodeView node);
};

}  // namespace quorrel
