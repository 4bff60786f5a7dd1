#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Quorrel/layout/LayoutTree.h"
#include "Quorrel/layout/SquarifiedTreemap.h"
#include "core/index/tree/Instrumentation.h"

namespace quorrel {

template <typename ID>
struct IcicleNode {
  ID id;
  double weight = 0;  // negative or not a number counts as 0 among siblings
  std::vector<IcicleNode> children;  // left to right
};

template <typename ID>
struct IcicleBox {
  ID id;
  LayoutRect rect;
  std::int64_t depth = 0;  // 0 for the root: its row

  friend bool operator==(const IcicleBox&, const IcicleBox&) = default;
};

// The icicle's placement: stacked rows of equal height, the root spanning the top row and every
// node's children sharing its width by weight. Pure; any thread.
class IcicleLayout {
 public:
  IcicleLayout() = delete;

  // One box per node, in pre-order.
  template <typename ID>
  static std::vector<IcicleBox<ID>> layout(const IcicleNode<ID>& root, const LayoutRect& rect) {
    return Instrumentation::span("layout.icicle", [&] {
      const double rowHeight = rect.height / static_cast<double>(layoutTreeDepth(root) + 1);
      std::vector<IcicleBox<ID>> boxes;
      boxes.reserve(layoutTreeNodeCount(root));
      place(root, 0, rect.x, rect.width, rowHeight, rect.y, boxes);
      return boxes;
    });
  }

  // Appends the box of `node` at row `depth` over `x` to `x + width`, then its subtree's.
  // Children share the width by clamped weight (equally when none weighs anything); the last ends
  // exactly at the parent's right edge. Nothing is rounded or skipped.
  template <typename ID>
  static void place(const IcicleNode<ID>& node, std::int64_t depth, double x, double width, double rowHeight,
                    double minY, std::vector<IcicleBox<ID>>& boxes) {
    boxes.push_back({node.id, {x, minY + rowHeight * static_cast<double>(depth), width, rowHeight}, depth});
    if (node.children.empty()) {
      return;
    }
    double sum = 0;
    for (const auto& child : node.children) {
      sum += child.weight >= 0 ? child.weight : 0;
    }
    const double equalShare = width / static_cast<double>(node.children.size());
    double cursor = x;
    for (std::size_t index = 0; index < node.children.size(); ++index) {
      const auto& child = node.children[index];
      const double share = sum > 0 ? width * ((child.weight >= 0 ? child.weight : 0) / sum) : equalShare;
      const double childWidth = index + 1 == node.children.size() ? (x + width) - cursor : (cursor + share) - cursor;
      place(child, depth + 1, cursor, childWidth, rowHeight, minY, boxes);
      cursor += share;
    }
  }
};

}  // namespace quorrel
