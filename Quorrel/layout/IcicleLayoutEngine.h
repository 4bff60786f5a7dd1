#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Quorrel/layout/IcicleLayout.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// One drawn icicle box: the item's full path with its rectangle (points, top-left origin) and row.
using IcicleLaidOutBox = IcicleBox<std::string>;

// Lays out a subtree of the index as icicle rows, keeping each item's kind and name beside them.
// Pure functions of their arguments; any thread.
class IcicleLayoutEngine {
 public:
  IcicleLayoutEngine() = delete;

  using Tree = IcicleNode<std::string>;

  struct BoxInfo {
    NodeKind kind = NodeKind::file;
    std::string name;

    friend bool operator==(const BoxInfo&, const BoxInfo&) = default;
  };
  using BoxInfoMap = std::unordered_map<std::string, BoxInfo>;

  // The subtree down to `maxDepth` levels below `node`, children largest first, with every node's
  // kind and name.
  static std::pair<Tree, BoxInfoMap> buildTree(const IndexNode& node, std::string_view path, std::int64_t maxDepth);
  static void placeBoxes(const Tree& tree, std::int64_t depth, double x, double width, double rowHeight, double minY,
                         std::vector<IcicleLaidOutBox>& boxes);
  static std::pair<std::vector<IcicleLaidOutBox>, BoxInfoMap> layout(const IndexNode& node, std::string_view path,
                                                                    std::int64_t maxDepth, const LayoutRect& rect);
};

}  // namespace quorrel
