#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/index/records/NodeKind.h"

namespace quorrel {

// One item of the comparison of a starting scan with the current tree (GrowthDiff::diff): what
// happened to it and its size on both sides. An added or removed item stands for its whole subtree
// and has no children; a folder present on both sides keeps its compared children, except an
// unchanged folder in which nothing changed at any depth, which keeps none. Sizes are byte counts,
// never negative. A plain value; equal when every field and every child is equal.
struct GrowthNode {
  enum class Status : std::uint8_t { added, removed, grown, shrunk, unchanged };

  std::string name;
  NodeKind kind = NodeKind::directory;
  Status status = Status::unchanged;
  std::int64_t baselineSize = 0;
  std::int64_t currentSize = 0;
  std::vector<GrowthNode> children;

  // Current minus starting size: positive for growth.
  std::int64_t delta() const noexcept { return currentSize - baselineSize; }

  friend bool operator==(const GrowthNode&, const GrowthNode&) = default;
};

}  // namespace quorrel
